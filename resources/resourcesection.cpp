// An ELF program has no resource directory, so the compiled resource script rides along in a
// section of its own, where the icon and version block can be read back as they would be from
// the Windows program.
asm(".pushsection .tressac.res, \"a\", @progbits\n"
    ".incbin \"" TRESSAC_RES_FILE "\"\n"
    ".popsection\n");
