/* The 32-bit program as one flat image: code, constants and data in a row,
   then the zeroed data. Linked at IMAGE_BASE (given on the command line);
   the build links it twice at two bases to find every absolute address,
   which the start-up stub moves to wherever extended memory lies. */
ENTRY(ringzoom_dos_entry)
SECTIONS
{
    . = IMAGE_BASE;
    .text : {
        KEEP(*(.text.entry))
        *(.text .text.*)
    }
    .rodata : ALIGN(16) {
        *(.rodata .rodata.*)
    }
    .init_array : ALIGN(4) {
        __init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
        KEEP(*(.init_array .ctors))
        __init_array_end = .;
    }
    .data : ALIGN(16) {
        *(.data .data.*)
        . = ALIGN(16);
    }
    __image_file_end = .;
    .bss (NOLOAD) : ALIGN(16) {
        *(.bss .bss.* COMMON)
        . = ALIGN(16);
    }
    __image_end = .;
    /DISCARD/ : {
        *(.comment) *(.note*) *(.eh_frame*) *(.gcc_except_table*) *(.debug*)
    }
}
