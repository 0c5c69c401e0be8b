; Part of the start-up stub (stub.asm, which includes it).
; ------------------------------------------------------- extended memory
; Takes what the program needs of XMS (or the largest free block, when it is
; smaller: the kernels' tables then do without), else the INT 15h memory
; above 1 MB, and lays out image, stack and heap in it. CF set when it is
; too small.
take_extended_memory:
    cmp byte [have_xms], 0
    je .int15
    mov ah, 0x08                ; largest free block, KB
    call far [xms_entry]
    test ax, ax
    jz .too_small
    cmp ax, XMS_WANT_KB         ; the rest is left to others
    jbe .take
    mov ax, XMS_WANT_KB
.take:
    mov [ext_kb], ax
    mov dx, ax
    mov ah, 0x09                ; allocate DX KB
    call far [xms_entry]
    cmp ax, 1
    jne .too_small
    mov [xms_handle], dx
    mov byte [xms_allocated], 1
    mov ah, 0x0C                ; lock: DX:BX = linear address
    call far [xms_entry]
    cmp ax, 1
    jne .too_small
    mov byte [xms_locked], 1
    shl edx, 16
    mov dx, bx
    mov [ext_base], edx
    jmp .layout
.int15:
    clc
    mov ah, 0x88
    int 0x15
    jc .too_small
    test ax, ax
    jz .too_small
    mov [ext_kb], ax
    mov dword [ext_base], 0x100000
    call above_vdisks
    jc .too_small
.layout:
    movzx eax, word [ext_kb]
    shl eax, 10
    add eax, [ext_base]
    mov [start_info + info.heap_end], eax
    mov ebx, [ext_base]
    add ebx, 0xFFF
    and ebx, 0xFFFFF000
    mov [start_info + info.image_base], ebx
    add ebx, [image_file + image.memory_bytes]
    add ebx, PM_STACK_BYTES
    mov [pm_stack_top], ebx
    mov [start_info + info.heap_begin], ebx
    cmp ebx, eax
    ja .too_small
    clc
    ret
.too_small:
    stc
    ret

; Without XMS, RAM disks of the VDISK kind (VDISK.SYS and the drivers that
; follow its convention) take extended memory from 1 MB up and mark it, as
; VDISK 3 does: the device header that INT 19h's vector points into holds
; 'VDISK' at offset 12h and, at 2Ch, the 24-bit address of the first byte
; above them; and at 1 MB a boot record holds 'VDISK' at offset 3 and, at
; 1Eh, the first free KB above them (from address 0; a value under 1024 is
; taken from 1 MB). ext_base and ext_kb move above the higher of the two;
; CF set when nothing is left. (A20 is on.)
above_vdisks:
    push es
    xor ax, ax
    mov es, ax
    mov es, [es:0x19 * 4 + 2]   ; INT 19h's segment
    mov si, vdisk_mark
    mov di, 0x12
    mov cx, 5
    repe cmpsb
    jne .no_device
    mov eax, [es:0x2C]
    and eax, 0x00FFFFFF
    call .at_least
.no_device:
    mov ax, 0xFFFF
    mov es, ax                  ; FFFF:0010 is 1 MB
    mov si, vdisk_mark
    mov di, 0x13
    mov cx, 5
    repe cmpsb
    jne .no_record
    movzx eax, word [es:0x2E]
    cmp eax, 1024
    jae .absolute
    add eax, 1024
.absolute:
    shl eax, 10
    call .at_least
.no_record:
    pop es
    ; What is left of the memory above 1 MB.
    mov eax, [ext_base]
    sub eax, 0x100000
    shr eax, 10
    movzx ebx, word [ext_kb]
    sub ebx, eax
    jbe .none
    mov [ext_kb], bx
    clc
    ret
.none:
    stc
    ret
; ext_base = EAX (rounded up to a KB) if that is higher.
.at_least:
    add eax, 1023
    and eax, 0xFFFFFC00
    cmp eax, [ext_base]
    jbe .lower
    mov [ext_base], eax
.lower:
    ret

