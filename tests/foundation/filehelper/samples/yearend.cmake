# Highest build number, a product version that must not be read, the last day of a year.
set(VERSION_FILE 1.2.3.65535)
set(VERSION_PRODUCT 9.8.7.6)
set(VERSION_TRANSLATIONS 0409:04E4)
set(VERSION_STRING_TABLES 040904E4)
set(VERSION_STRINGS_040904E4 Comments "31.12.2023")
