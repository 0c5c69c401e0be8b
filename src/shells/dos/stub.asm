; RINGZOOM.EXE start-up: a minimal DOS extender of our own.
;
; DOS loads this MZ program (header, this real-mode stub, then the 32-bit
; image built by make_image.py) into conventional memory. The stub
;   1. checks for a 386 or later, for a 387-class FPU, and that the CPU is
;      in real mode (under a V86 memory manager such as EMM386 it says so
;      and exits with status 255: raw switching is impossible there);
;   2. enables A20 (XMS, else the BIOS, else port 92h; each verified by a
;      wrap test) and takes extended memory (the largest XMS block, up to
;      32 MB, if a driver is present, else INT 15h AH=88h, from 1 MB up);
;   3. hooks Ctrl-C (INT 23h) and Ctrl-Break (INT 1Bh) so that they only
;      set a flag, which the program reads as a key press;
;   4. switches to protected mode with flat 4 GB code and data descriptors
;      (base 0), copies the image to extended memory, applies its
;      relocations, zeroes its data, sets the FPU control word to 027Fh
;      (53-bit precision, round to nearest, all exceptions masked), shrinks
;      its DOS memory block (so the command interpreter can be run), and
;      calls the image's entry with a StartInfo (start_info.hpp);
;   5. on return, or on a CPU exception (one line naming it and its address,
;      text mode set first, status 255), frees what it took and exits.
;
; The program reaches BIOS and DOS through rm_int32: a trip back to real
; mode with interrupts enabled (so pending IRQs, the timer's among them, are
; serviced on every trip), the interrupt, and back. In protected mode
; interrupts stay disabled; the IDT only catches CPU exceptions.
;
; Build: nasm -f bin -DIMAGE='"image.bin"' -o RINGZOOM.EXE stub.asm

%ifndef IMAGE
%error "define IMAGE as the path of the 32-bit image"
%endif

CODE32_SEL      equ 0x08    ; flat code, base 0, 4 GB
DATA32_SEL      equ 0x10    ; flat data, base 0, 4 GB
CODE16_SEL      equ 0x18    ; this stub's segment, 64 KB, 16-bit
DATA16_SEL      equ 0x20    ; the same as data: real-mode-like limits

TRANSFER_BYTES  equ 16384   ; conventional-memory buffer for DOS calls
RM_STACK_BYTES  equ 2048
PM_STACK_BYTES  equ 262144
FPU_CONTROL     equ 0x027F
XMS_MAX_KB      equ 32768       ; at most 32 MB of XMS (the demo needs under 2)

A20_NONE        equ 0       ; how A20 was enabled (so it can be put back)
A20_XMS         equ 1
A20_BIOS        equ 2
A20_PORT92      equ 3

; RealModeRegs (start_info.hpp)
struc regs
  .eax:   resd 1
  .ebx:   resd 1
  .ecx:   resd 1
  .edx:   resd 1
  .esi:   resd 1
  .edi:   resd 1
  .ebp:   resd 1
  .ds:    resw 1
  .es:    resw 1
  .flags: resw 1
  .pad:   resw 1
endstruc

; StartInfo (start_info.hpp)
struc info
  .magic:          resd 1
  .rm_int:         resd 1
  .transfer_lin:   resd 1
  .transfer_seg:   resw 1
  .psp_seg:        resw 1
  .transfer_bytes: resd 1
  .image_base:     resd 1
  .heap_begin:     resd 1
  .heap_end:       resd 1
  .break_flag:     resd 1
endstruc

; In real mode: DS and SS on this segment, SP at the top of our stack, the
; real-mode interrupt table (with interrupts as the caller has them).
%macro own_segments 0
    mov ax, cs
    mov ds, ax
    mov ss, ax
    mov sp, rm_stack_top
    lidt [rm_idtr]
%endmacro

; Entering protected mode: the flat data selector everywhere, the stack %1,
; the protected-mode IDT.
%macro flat_segments 1
    mov ax, DATA32_SEL
    mov ds, ax
    mov es, ax
    mov fs, ax
    mov gs, ax
    mov ss, ax
    mov esp, %1
    lidt [ebp + pm_idtr]
%endmacro

; From protected mode (EBP = stub_lin) to the real-mode label %1.
%macro to_real_mode 1
    mov word [ebp + rm_target], %1
    jmp pm_to_rm
%endmacro

; ---------------------------------------------------------------- MZ header
section header start=0 vstart=0
mz:
    db 'MZ'
    dw (load_end - stub_begin + 32) % 512       ; bytes in the last page
    dw (load_end - stub_begin + 32 + 511) / 512 ; pages
    dw 0                                        ; relocations
    dw 2                                        ; header paragraphs
    dw TRANSFER_BYTES / 16                      ; minimum extra paragraphs
    dw 0xFFFF                                   ; maximum (shrunk later)
    dw 0                                        ; SS
    dw rm_stack_top - stub_begin                ; SP
    dw 0                                        ; checksum
    dw start - stub_begin                       ; IP
    dw 0                                        ; CS
    dw 0x1C                                     ; relocation table
    dw 0                                        ; overlay
    times 32 - ($ - mz) db 0

; ------------------------------------------------------------------ the stub
section stub start=32 vstart=0 align=16
stub_begin:

bits 16
start:
    mov ax, cs
    mov ds, ax
    mov [psp_seg], es
    cli
    mov ss, ax
    mov sp, rm_stack_top
    sti
    cld

    ; A 386: FLAGS bits 12-15 are stuck at 1 on an 8086, at 0 on a 286.
    pushf
    pop ax
    mov bx, ax
    and ax, 0x0FFF
    push ax
    popf
    pushf
    pop ax
    and ax, 0xF000
    cmp ax, 0xF000
    je .not_386
    mov ax, bx
    or ax, 0xF000
    push ax
    popf
    pushf
    pop ax
    push bx
    popf
    test ax, 0xF000
    jnz .is_386
.not_386:
    mov dx, msg_no_386
    jmp early_error
.is_386:
    smsw ax
    test al, 1
    jz .real_mode
    mov dx, msg_v86
    jmp early_error
.real_mode:
    ; An FPU: FNINIT then a status word of 0 and control word 037Fh; a 387
    ; (not a 287) tells +inf from -inf.
    fninit
    mov word [probe], 0x5A5A
    fnstsw [probe]
    cmp byte [probe], 0
    jne .no_fpu
    fnstcw [probe]
    mov ax, [probe]
    and ax, 0x103F
    cmp ax, 0x003F
    jne .no_fpu
    fld1
    fldz
    fdivp st1, st0
    fld st0
    fchs
    fcompp
    fnstsw [probe]
    mov ax, [probe]
    sahf
    jne .has_387
.no_fpu:
    mov dx, msg_no_fpu
    jmp early_error
.has_387:
    fninit

    ; Our linear address, and the descriptors and gates that depend on it.
    xor eax, eax
    mov ax, cs
    mov [rm_target + 2], ax
    shl eax, 4
    mov [stub_lin], eax
    mov [gdt + CODE16_SEL + 2], ax
    mov [gdt + DATA16_SEL + 2], ax
    shr eax, 16
    mov [gdt + CODE16_SEL + 4], al
    mov [gdt + DATA16_SEL + 4], al
    mov eax, [stub_lin]
    add [gdtr + 2], eax
    add [pm_idtr + 2], eax
    mov si, exc_offsets
    mov di, idt
    mov cx, 32
.gate:
    xor eax, eax
    lodsw
    add eax, [stub_lin]
    mov [di], ax
    mov word [di + 2], CODE32_SEL
    mov word [di + 4], 0x8E00
    shr eax, 16
    mov [di + 6], ax
    add di, 8
    loop .gate

    ; XMS, if a driver is there.
    mov ax, 0x4300
    int 0x2F
    cmp al, 0x80
    jne .no_xms
    mov ax, 0x4310
    int 0x2F
    mov [xms_entry], bx
    mov [xms_entry + 2], es
    mov byte [have_xms], 1
.no_xms:
    call enable_a20
    jnc .a20_on
    mov dx, msg_no_a20
    jmp early_error
.a20_on:
    call take_extended_memory
    jnc .have_memory
    mov dx, msg_no_memory
    jmp early_error
.have_memory:

    ; Ctrl-C and Ctrl-Break only raise a flag. DOS puts INT 23h back from
    ; the PSP when the program ends; INT 1Bh is ours to put back.
    mov ax, 0x351B
    int 0x21
    mov [old_int1b], bx
    mov [old_int1b + 2], es
    mov byte [int1b_hooked], 1
    mov dx, on_break
    mov ax, 0x251B
    int 0x21
    mov dx, on_break
    mov ax, 0x2523
    int 0x21

    ; What the program is told.
    mov eax, [stub_lin]
    mov ebx, eax
    add ebx, break_flag
    mov [start_info + info.break_flag], ebx
    mov ebx, eax
    add ebx, image_file
    mov [start_info + info.transfer_lin], ebx
    shr ebx, 4
    mov [start_info + info.transfer_seg], bx
    mov ax, [psp_seg]
    mov [start_info + info.psp_seg], ax
    mov [shrink_regs + regs.es], ax
    ; Keep the PSP, the stub and the transfer buffer; give DOS the rest.
    mov bx, cs
    sub bx, ax
    add bx, (image_file - stub_begin + TRANSFER_BYTES + 15) / 16
    mov [shrink_regs + regs.ebx], bx

    mov word [pm_target_offset], pm_init
    jmp rm_to_pm

; Prints the '$'-terminated line at DS:DX and exits with status 255.
early_error:
    mov ah, 0x09
    int 0x21
    mov byte [exit_code], 255
    jmp rm_exit

; ------------------------------------------------------------- A20 line
; Returns with CF clear once A20 is on (and a wrap test agrees). With an
; XMS driver A20 is always asked for through it (local enable, undone at
; exit), so the driver keeps it on across DOS calls; without one, a line
; that is already on is left alone.
enable_a20:
    cmp byte [have_xms], 0
    je .no_xms
    mov ah, 0x05                ; XMS: local enable
    call far [xms_entry]
    cmp ax, 1
    jne .no_xms
    mov byte [a20_by], A20_XMS
    call a20_is_on
    jnc .done
.no_xms:
    call a20_is_on
    jnc .done
    mov ax, 0x2401              ; the BIOS
    int 0x15
    jc .port92
    mov byte [a20_by], A20_BIOS
    call a20_is_on
    jnc .done
.port92:
    in al, 0x92
    or al, 0x02
    and al, 0xFE                ; bit 0 would reset the machine
    out 0x92, al
    mov byte [a20_by], A20_PORT92
    mov cx, 0x1000
.settle:
    call a20_is_on
    jnc .done
    loop .settle
    stc
.done:
    ret

; CF clear when 0000:0500 and FFFF:0510 (1 MB higher) are different bytes.
a20_is_on:
    push ds
    push es
    push ax
    push bx
    xor ax, ax
    mov ds, ax
    dec ax
    mov es, ax
    mov al, [0x0500]
    mov bl, [es:0x0510]
    mov byte [0x0500], 0x00
    mov byte [es:0x0510], 0xFF
    cmp byte [0x0500], 0xFF
    mov [es:0x0510], bl
    mov [0x0500], al
    pop bx
    pop ax
    pop es
    pop ds
    je .wrapped
    clc
    ret
.wrapped:
    stc
    ret

; ------------------------------------------------------- extended memory
; Takes the largest free XMS block (else the INT 15h memory above 1 MB) and
; lays out image, stack and heap in it. CF set when it is too small.
take_extended_memory:
    cmp byte [have_xms], 0
    je .int15
    mov ah, 0x08                ; largest free block, KB
    call far [xms_entry]
    test ax, ax
    jz .too_small
    cmp ax, XMS_MAX_KB          ; leave the rest to others
    jbe .take
    mov ax, XMS_MAX_KB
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
.layout:
    movzx eax, word [ext_kb]
    shl eax, 10
    add eax, [ext_base]
    mov [start_info + info.heap_end], eax
    mov ebx, [ext_base]
    add ebx, 0xFFF
    and ebx, 0xFFFFF000
    mov [start_info + info.image_base], ebx
    add ebx, [image_file + 8]   ; memory bytes of the image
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

; -------------------------------------------------- Ctrl-C, Ctrl-Break
on_break:
    mov byte [cs:break_flag], 1
    iret

; ------------------------------------------------------ mode switches
; Real mode to protected mode, at the linear address stub_lin +
; [pm_target_offset], with EBP = stub_lin.
rm_to_pm:
    cli
    mov ebp, [cs:stub_lin]
    mov eax, ebp
    add eax, [cs:pm_target_offset]
    mov [cs:pm_target], eax
    o32 lgdt [cs:gdtr]
    mov eax, cr0
    or al, 1
    mov cr0, eax
    jmp dword far [cs:pm_target]

bits 32
; Protected mode (EBP = stub_lin) to real mode at [rm_target].
pm_to_rm:
    cli
    jmp far [ebp + code16_entry]

bits 16
pm16_entry:
    mov ax, DATA16_SEL
    mov ds, ax
    mov es, ax
    mov fs, ax
    mov gs, ax
    mov ss, ax
    mov eax, cr0
    and al, 0xFE
    mov cr0, eax
    jmp far [cs:rm_target]

; ------------------------------------------------- the real-mode service
bits 32
; void rm_int32(uint32_t vector, RealModeRegs* regs)   (cdecl)
rm_int32:
    push ebp
    push ebx
    push esi
    push edi
    call .base
.base:
    pop ebp
    sub ebp, .base
    mov eax, [esp + 20]
    mov [ebp + call_vector], al
    mov esi, [esp + 24]
    mov [ebp + regs_ptr], esi
    lea edi, [ebp + rm_regs]
    mov ecx, regs_size / 4
    cld
    rep movsd
    mov [ebp + saved_esp], esp
    to_real_mode rm_do_int

bits 16
rm_do_int:
    own_segments
    movzx bx, byte [call_vector]
    shl bx, 2
    xor ax, ax
    mov es, ax
    mov eax, [es:bx]
    mov [int_target], eax
    mov eax, [rm_regs + regs.eax]
    mov ebx, [rm_regs + regs.ebx]
    mov ecx, [rm_regs + regs.ecx]
    mov edx, [rm_regs + regs.edx]
    mov esi, [rm_regs + regs.esi]
    mov edi, [rm_regs + regs.edi]
    mov ebp, [rm_regs + regs.ebp]
    mov es, [rm_regs + regs.es]
    mov ds, [cs:rm_regs + regs.ds]
    sti                         ; pending interrupts are serviced here
    nop
    pushf                       ; INT n, as the CPU does it
    cli
    call far [cs:int_target]
    mov [cs:rm_regs + regs.eax], eax
    mov [cs:rm_regs + regs.ebx], ebx
    mov [cs:rm_regs + regs.ecx], ecx
    mov [cs:rm_regs + regs.edx], edx
    mov [cs:rm_regs + regs.esi], esi
    mov [cs:rm_regs + regs.edi], edi
    mov [cs:rm_regs + regs.ebp], ebp
    mov [cs:rm_regs + regs.ds], ds
    mov [cs:rm_regs + regs.es], es
    pushf
    pop word [cs:rm_regs + regs.flags]
    cli
    own_segments                ; DOS may have left another stack
    mov word [pm_target_offset], pm_return
    jmp rm_to_pm

bits 32
pm_return:
    flat_segments [ebp + saved_esp]
    lea esi, [ebp + rm_regs]
    mov edi, [ebp + regs_ptr]
    mov ecx, regs_size / 4
    cld
    rep movsd
    pop edi
    pop esi
    pop ebx
    pop ebp
    ret

; ---------------------------------------------- protected-mode start-up
pm_init:
    flat_segments [ebp + pm_stack_top]
    cld
    ; The image: its file bytes, then zeroed data, then relocations.
    lea esi, [ebp + image_file + 20]
    mov edi, [ebp + start_info + info.image_base]
    mov ecx, [ebp + image_file + 4]
    shr ecx, 2
    rep movsd
    mov ecx, [ebp + image_file + 8]
    sub ecx, [ebp + image_file + 4]
    shr ecx, 2
    xor eax, eax
    rep stosd
    mov ecx, [ebp + image_file + 16]
    mov ebx, [ebp + start_info + info.image_base]
    jecxz .relocated
.relocate:
    lodsd
    add [ebx + eax], ebx        ; linked at 0: the load address is the delta
    loop .relocate
.relocated:
    fninit
    fldcw [ebp + fpu_control]
    ; Give DOS back what the image occupied (after the transfer buffer).
    lea eax, [ebp + shrink_regs]
    push eax
    push dword 0x21
    lea eax, [ebp + rm_int32]
    call eax
    add esp, 8
    lea eax, [ebp + rm_int32]
    mov [ebp + start_info + info.rm_int], eax
    sub esp, 12                 ; ESP a multiple of 16 at the call, as the ABI has it
    lea eax, [ebp + start_info]
    push eax
    call [ebp + start_info + info.image_base]   ; the entry is at offset 0
    add esp, 16
    call .base
.base:
    pop ebp
    sub ebp, .base
    mov [ebp + exit_code], al
    to_real_mode rm_exit

; ------------------------------------------------------- CPU exceptions
%macro EXCEPTION 1
exc_%1:
%if (%1 == 8) || (%1 >= 10 && %1 <= 14) || (%1 == 17)
%else
    push dword 0                ; no error code from the CPU: a place holder
%endif
    push dword %1
    jmp exc_common
%endmacro
%assign i 0
%rep 32
EXCEPTION %[i]
%assign i i + 1
%endrep

exc_common:                     ; [esp] vector, error code, EIP, CS, EFLAGS
    cli
    mov ax, DATA32_SEL
    mov ds, ax
    mov es, ax
    call .base
.base:
    pop ebp
    sub ebp, .base
    mov eax, [esp]
    mov [ebp + exc_vector], al
    mov eax, [esp + 8]
    mov [ebp + exc_eip], eax
    to_real_mode rm_exception

bits 16
rm_exception:
    own_segments
    mov es, ax
    sti
    mov ax, 0x0003              ; text mode first, so the line can be read
    int 0x10
    ; "RINGZOOM: CPU exception NNh (name) at XXXXXXXXh, program offset XXXXXXXXh"
    mov di, line
    mov si, msg_exception
    call copy_z
    mov al, [exc_vector]
    mov cl, 2
    movzx eax, al
    call put_hex
    mov si, msg_open
    call copy_z
    movzx bx, byte [exc_vector]
    cmp bx, 19
    jbe .named
    mov bx, 15                  ; 20 and up: reserved
.named:
    shl bx, 1
    mov si, [exc_names + bx]
    call copy_z
    mov si, msg_at
    call copy_z
    mov eax, [exc_eip]
    mov cl, 8
    call put_hex
    mov si, msg_offset
    call copy_z
    mov eax, [exc_eip]
    sub eax, [start_info + info.image_base]
    mov cl, 8
    call put_hex
    mov si, msg_crlf
    call copy_z
    mov cx, di
    sub cx, line
    mov dx, line
    mov bx, 1
    mov ah, 0x40
    int 0x21
    mov byte [exit_code], 255
    jmp rm_exit

; Copies the zero-terminated SI to DI (without the zero).
copy_z:
    lodsb
    test al, al
    jz .end
    stosb
    jmp copy_z
.end:
    ret

; Writes the low CL hex digits of EAX at DI, then 'h'.
put_hex:
    movzx cx, cl
    push cx
    mov edx, eax
    add di, cx
    mov bx, di
.digit:
    dec bx
    mov al, dl
    and al, 0x0F
    add al, '0'
    cmp al, '9'
    jbe .store
    add al, 'A' - '0' - 10
.store:
    mov [bx], al
    shr edx, 4
    loop .digit
    pop cx
    mov al, 'h'
    stosb
    ret

; ------------------------------------------------------------- the end
; Frees what the stub took and exits with [exit_code].
rm_exit:
    own_segments
    sti
    cmp byte [int1b_hooked], 0
    je .int1b_done
    push ds
    lds dx, [old_int1b]
    mov ax, 0x251B
    int 0x21
    pop ds
.int1b_done:
    cmp byte [xms_locked], 0
    je .unlocked
    mov ah, 0x0D
    mov dx, [xms_handle]
    call far [xms_entry]
.unlocked:
    cmp byte [xms_allocated], 0
    je .freed
    mov ah, 0x0A
    mov dx, [xms_handle]
    call far [xms_entry]
.freed:
    mov al, [a20_by]
    cmp al, A20_XMS
    jne .not_xms
    mov ah, 0x06                ; XMS: local disable
    call far [xms_entry]
    jmp .a20_done
.not_xms:
    cmp al, A20_BIOS
    jne .not_bios
    mov ax, 0x2400
    int 0x15
    jmp .a20_done
.not_bios:
    cmp al, A20_PORT92
    jne .a20_done
    in al, 0x92
    and al, 0xFC
    out 0x92, al
.a20_done:
    mov ah, 0x4C
    mov al, [exit_code]
    int 0x21

; ---------------------------------------------------------------- data
align 8
gdt:
    dq 0
    dw 0xFFFF, 0x0000           ; CODE32_SEL
    db 0x00, 0x9A, 0xCF, 0x00
    dw 0xFFFF, 0x0000           ; DATA32_SEL
    db 0x00, 0x92, 0xCF, 0x00
    dw 0xFFFF, 0x0000           ; CODE16_SEL (base set at start)
    db 0x00, 0x9A, 0x00, 0x00
    dw 0xFFFF, 0x0000           ; DATA16_SEL (base set at start)
    db 0x00, 0x92, 0x00, 0x00
gdt_end:
gdtr:
    dw gdt_end - gdt - 1
    dd gdt - stub_begin         ; + stub_lin at start
pm_idtr:
    dw 32 * 8 - 1
    dd idt - stub_begin         ; + stub_lin at start
rm_idtr:
    dw 0x03FF
    dd 0
align 4
code16_entry:
    dd pm16_entry - stub_begin
    dw CODE16_SEL
align 4
pm_target:
    dd 0
    dw CODE32_SEL
align 4
rm_target:
    dw 0, 0                     ; offset, this segment
int_target:
    dd 0
xms_entry:
    dd 0
old_int1b:
    dd 0
stub_lin:        dd 0
pm_target_offset: dd 0
pm_stack_top:    dd 0
ext_base:        dd 0
saved_esp:       dd 0
regs_ptr:        dd 0
exc_eip:         dd 0
fpu_control:     dw FPU_CONTROL
probe:           dw 0
psp_seg:         dw 0
ext_kb:          dw 0
xms_handle:      dw 0
have_xms:        db 0
xms_allocated:   db 0
xms_locked:      db 0
int1b_hooked:    db 0
a20_by:          db A20_NONE
break_flag:      db 0
exit_code:       db 0
call_vector:     db 0
exc_vector:      db 0

align 4
rm_regs:     times regs_size db 0
shrink_regs:
    dd 0x4A00                   ; AH=4Ah: resize the memory block at ES
    times regs_size - 4 db 0
align 4
start_info:
    dd 0x315A5252               ; START_MAGIC
    dd 0                        ; rm_int (set in protected mode)
    dd 0                        ; transfer_lin
    dw 0, 0                     ; transfer_seg, psp_seg
    dd TRANSFER_BYTES
    dd 0, 0, 0, 0               ; image_base, heap_begin, heap_end, break_flag

exc_offsets:
%assign i 0
%rep 32
    dw exc_%[i]
%assign i i + 1
%endrep

exc_names:
    dw n_de, n_db, n_nmi, n_bp, n_of, n_br, n_ud, n_nm, n_df, n_mf_seg
    dw n_ts, n_np, n_ss, n_gp, n_pf, n_reserved, n_mf, n_ac, n_mc, n_xm
n_de:       db 'divide error', 0
n_db:       db 'debug', 0
n_nmi:      db 'non-maskable interrupt', 0
n_bp:       db 'breakpoint', 0
n_of:       db 'overflow', 0
n_br:       db 'bound range exceeded', 0
n_ud:       db 'invalid opcode', 0
n_nm:       db 'FPU not available', 0
n_df:       db 'double fault', 0
n_mf_seg:   db 'FPU segment overrun', 0
n_ts:       db 'invalid TSS', 0
n_np:       db 'segment not present', 0
n_ss:       db 'stack fault', 0
n_gp:       db 'general protection fault', 0
n_pf:       db 'page fault', 0
n_reserved: db 'reserved', 0
n_mf:       db 'FPU error', 0
n_ac:       db 'alignment check', 0
n_mc:       db 'machine check', 0
n_xm:       db 'SIMD floating-point exception', 0

msg_exception: db 'RINGZOOM: CPU exception ', 0
msg_open:      db ' (', 0
msg_at:        db ') at ', 0
msg_offset:    db ', program offset ', 0
msg_crlf:      db 13, 10, 0

msg_no_386:    db 'RINGZOOM needs a 386 or later processor.', 13, 10, '$'
msg_no_fpu:    db 'RINGZOOM needs a 387 or later floating-point unit.', 13, 10, '$'
msg_v86:       db 'RINGZOOM cannot start in virtual 8086 mode: '
               db 'unload the memory manager (EMM386 or the like) and try again.', 13, 10, '$'
msg_no_a20:    db 'RINGZOOM cannot enable the A20 line.', 13, 10, '$'
msg_no_memory: db 'RINGZOOM: not enough extended memory for the program.', 13, 10, '$'

line:       times 128 db 0

align 16
rm_stack:   times RM_STACK_BYTES db 0
rm_stack_top:

align 16
idt:        times 32 * 8 db 0

; The 32-bit image; once it is copied, its place holds the transfer buffer.
align 16
image_file:
    incbin IMAGE
load_end:
