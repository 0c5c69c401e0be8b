; RZVDISK.COM: marks the extended memory from 1 MB to 2 MB as a VDISK RAM
; disk's, the way VDISK 3 does at the bottom (a boot record at 1 MB with
; 'VDISK' at offset 3 and, at 1Eh, the first free KB above it: 2048), for
; the DOSBox test of a start-up without XMS.   nasm -f bin -o RZVDISK.COM vdisk_mark.asm
org 0x100
    in al, 0x92                 ; A20 on (system control port A): FFFF:0010 is then 1 MB
    or al, 0x02
    and al, 0xFE
    out 0x92, al
    mov ax, 0xFFFF
    mov es, ax
    mov di, 0x13
    mov si, mark
    mov cx, 5
    cld
    rep movsb
    mov word [es:0x2E], 2048
    mov dx, done
    mov ah, 0x09
    int 0x21
    mov ax, 0x4C00
    int 0x21
mark: db 'VDISK'
done: db 'extended memory up to 2 MB marked as a VDISK', 13, 10, '$'
