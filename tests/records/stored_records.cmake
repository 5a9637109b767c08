# The stored-record tests are added here.
