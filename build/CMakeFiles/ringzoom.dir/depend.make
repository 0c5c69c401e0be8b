# Empty dependencies file for ringzoom.
# This may be replaced when dependencies are built.
