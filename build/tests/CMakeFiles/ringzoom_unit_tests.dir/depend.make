# Empty dependencies file for ringzoom_unit_tests.
# This may be replaced when dependencies are built.
