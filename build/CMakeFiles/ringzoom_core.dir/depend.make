# Empty dependencies file for ringzoom_core.
# This may be replaced when dependencies are built.
