file(REMOVE_RECURSE
  "libringzoom_core.a"
)
