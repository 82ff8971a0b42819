# Version information of V4Brantmoor: the one description from which both targets build the version
# block of the program executable (brantmoor_version_info). Comments carries the build date as
# day.month.year, which the file helper reads as the program's last change date.
set(VERSION_FILE 5.0.6.8)
set(VERSION_PRODUCT 1.0.0.0)
set(VERSION_TRANSLATIONS 0409:04E4)
set(VERSION_STRING_TABLES 040904E4)
set(VERSION_STRINGS_040904E4
  CompanyName "Tarnwick software GmbH"
  FileVersion "5.0.6.8"
  LegalCopyright "Tarnwick software GmbH"
  Comments "12.10.2023")
