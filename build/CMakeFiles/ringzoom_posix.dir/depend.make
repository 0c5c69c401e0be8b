# Empty dependencies file for ringzoom_posix.
# This may be replaced when dependencies are built.
