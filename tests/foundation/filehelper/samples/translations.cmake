# Two translations: the table of the first one (German, Unicode) is written after the other one.
set(VERSION_FILE 2.0.0.1)
set(VERSION_PRODUCT 2.0.0.1)
set(VERSION_TRANSLATIONS 0407:04B0 0409:04E4)
set(VERSION_STRING_TABLES 040904E4 040704B0)
set(VERSION_STRINGS_040904E4 Comments "12.10.2023")
set(VERSION_STRINGS_040704B0 CompanyName "Tarnwick software GmbH" Comments "1.2.2023")
