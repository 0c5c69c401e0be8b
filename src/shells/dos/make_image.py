#!/usr/bin/env python3
"""make_image.py LOW.elf HIGH.elf DELTA OUT: the loadable 32-bit image.

LOW.elf and HIGH.elf are the same program linked at two bases DELTA apart
(DELTA a multiple of 2^24, so an absolute address differs in its top byte
alone). Every 32-bit word that holds an address is found where the two
differ; the stub adds the load address to each.

OUT is the header the stub reads, then the image, then the relocations:
  'RZ32', file bytes, memory bytes (with the zeroed data), entry offset,
  relocation count (all little-endian 32-bit), the file bytes, and one
  32-bit image offset per relocation.
"""
import os
import struct
import subprocess
import sys
import tempfile


def flat_binary(elf):
    """The loadable bytes of ELF, from its first address on (objcopy)."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, 'flat.bin')
        subprocess.run(['objcopy', '-O', 'binary', elf, path], check=True)
        return open(path, 'rb').read()


def symbol(elf, name):
    listing = subprocess.run(['nm', '-P', elf], check=True, capture_output=True, text=True).stdout
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) >= 3 and fields[0] == name:
            return int(fields[2], 16)
    sys.exit(f'make_image: {elf} has no symbol {name}')


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    low_elf, high_elf, delta_text, out_path = sys.argv[1:5]
    low, high = flat_binary(low_elf), flat_binary(high_elf)
    delta = int(delta_text, 0)
    base = symbol(low_elf, 'IMAGE_BASE')
    mem_bytes = symbol(low_elf, '__image_end') - base
    if symbol(low_elf, 'ringzoom_dos_entry') != base:
        sys.exit('make_image: the entry is not at the start of the image')
    if len(low) != len(high):
        sys.exit('make_image: the two links differ in size')
    if delta % (1 << 24) or not 0 < delta < (1 << 32):
        sys.exit('make_image: DELTA must be a multiple of 2^24')
    step = delta >> 24
    relocs = []
    for i, (a, b) in enumerate(zip(low, high)):
        if a == b:
            continue
        if (b - a) % 256 != step or i < 3:
            sys.exit(f'make_image: byte {i:#x} differs by other than an address would')
        relocs.append(i - 3)
    body = low + bytes(-len(low) % 4)
    if mem_bytes < len(body):
        sys.exit('make_image: memory size below file size')
    header = struct.pack('<4sIIII', b'RZ32', len(body), mem_bytes, 0, len(relocs))
    with open(out_path, 'wb') as out:
        out.write(header + body + b''.join(struct.pack('<I', r) for r in relocs))


if __name__ == '__main__':
    main()
