# The preference tests are added here.
