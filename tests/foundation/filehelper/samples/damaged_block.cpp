// A version section whose block claims more bytes than it has.
__attribute__((section(".brantmoor_version"), used,
               aligned(4))) static const unsigned char damaged_version_block[8] = {0xFF, 0x7F, 0x34, 0x00,
                                                                                   0x00, 0x00, 0x56, 0x00};
