file(REMOVE_RECURSE
  "libringzoom_posix.a"
)
