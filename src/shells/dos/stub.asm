; RINGZOOM.EXE start-up: a minimal DOS extender of our own.
;
; DOS loads this MZ program (header, this real-mode stub, then the 32-bit
; image built by make_image.py) into conventional memory. The stub
;   1. checks, with 8086 instructions alone until it knows better, for a
;      386 or later, for the CPU in real mode (under a V86 memory manager
;      such as EMM386 raw switching is impossible), for an FPU (CR0.EM
;      clear, then a 387 by its answers) and for a VGA; any of them missing
;      is one line and status 255, with nothing taken yet;
;   2. enables A20 (XMS, else the BIOS, the keyboard controller, port 92h;
;      each verified by a wrap test with interrupts off) and takes extended
;      memory (what the program needs, from the XMS driver if there is one,
;      else INT 15h AH=88h from 1 MB up);
;   3. hooks Ctrl-C (INT 23h) and Ctrl-Break (INT 1Bh) so that they only set
;      a flag, which the program reads as a key press, and DOS's critical
;      error (INT 24h) so that a failed disk or device fails the call
;      instead of ending the program past its clean-up;
;   4. switches to protected mode with flat 4 GB code and data descriptors
;      (base 0), copies the image to extended memory, applies its
;      relocations, zeroes its data, sets the FPU control word to 027Fh
;      (53-bit precision, round to nearest, all exceptions masked), shrinks
;      its DOS memory block (so the command interpreter can be run), and
;      calls the image's entry with a StartInfo (start_info.hpp), with
;      interrupts enabled;
;   5. on return, or on a CPU exception (one line naming it and its address,
;      text mode set first, status 255), frees what it took and exits.
;
; In protected mode the hardware interrupts are taken as they come and
; reflected to their real-mode handlers at once (the IDT's gates for IRQ 0-7
; at vectors 08h-0Fh, shared with CPU exceptions and told apart by the
; master PIC's in-service register, and for IRQ 8-15 at 70h-77h): a switch
; to real mode, the vector's handler, and back. So the BIOS clock keeps
; time, keys reach the keyboard buffer, and serial ports, the mouse and the
; floppy motor are served however long a frame takes. The program reaches
; BIOS and DOS through rm_int32, a trip to real mode that runs one
; interrupt. After every trip A20 is checked (a TSR may have switched it
; off) and switched on again (through the XMS driver where there is one).
; NMI is masked while the CPU changes mode and put back as it was found; an
; NMI in protected mode is reflected to INT 2 like an IRQ; a spurious IRQ 7
; or 15 (in-service bit clear) is ignored, the slave's with an EOI to the
; master alone. Every end, the program's, an exception's or DOS's own (an
; Abort inside a trip, through the terminate address hooked in the PSP),
; gives back INT 1Bh, XMS, A20 and the FPU's control word as they were.
;
; Services and ports used:
;   INT 10h AX=1A00h    display combination: a VGA (or MCGA) or a refusal
;   INT 10h AH=00h      mode 03h for the exception message (the program sets
;                       its modes through rm_int32)
;   INT 15h AX=2400h/2401h  A20 off/on (the BIOS way); AH=88h extended KB
;   INT 21h AH=09h      the early messages; AH=40h the exception's line
;   INT 21h AX=251Bh/2523h/2524h, AH=35h  INT 1Bh, 23h, 24h hooked, 1Bh kept
;   INT 21h AH=4Ah      our memory block shrunk; AH=4Ch exit with status
;   INT 19h's vector    read only: a VDISK-style RAM disk's device header
;   PSP:000Ah           the terminate address (INT 22h's copy), ours while
;                       the program runs, DOS's again at the end
;   INT 2Fh AX=4300h/4310h  the XMS driver and its entry
;   XMS 05h/06h         local A20 enable/disable; 08h largest free block;
;                       09h allocate, 0Ch lock (linear address), 0Dh
;                       unlock, 0Ah free
;   port 20h, A0h       master and slave PIC: OCW3 0Bh then read, the
;                       in-service IRQs; 0Ah puts the read back to the
;                       request register; 62h, the master's EOI for IRQ 2
;   port 60h/64h        keyboard controller: D1h then DFh/DDh, A20 on/off
;   port 70h            bit 7: NMI masked during mode switches (index 0Dh),
;                       read first where the chipset allows
;   100000h             read only: a VDISK boot record at the start of
;                       extended memory (the no-XMS path)
;   port 92h            system control port A, bit 1: A20 (when it exists)
;   0040:006Ch          the BIOS clock, read by the program (vga_card.cpp)
;
; Memory map:
;   conventional  PSP | MZ header gone, this stub (code, data, GDT, IDT,
;                 2 KB real-mode stack) | the image as loaded, then the 16 KB
;                 transfer buffer in its place once it is copied; DOS gets
;                 the rest back (AH=4Ah)
;   extended      at a 4 KB boundary in the block taken: the image (code,
;                 data, zeroed data), the 256 KB protected-mode stack, then
;                 the heap up to the end of the block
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
; What the program needs of XMS: itself, its stack, three frames and the
; ring field's 1 MB of tables come to about 1.5 MB; 2 MB leaves a margin
; and the rest of XMS to the command interpreter and to TSRs.
XMS_WANT_KB     equ 2048
IDT_VECTORS     equ 0x78    ; CPU exceptions 00h-1Fh ... the slave PIC's 70h-77h
SLAVE_VECTOR    equ 0x70
NMI_OFF         equ 0x8D    ; port 70h: NMI masked, CMOS index 0Dh
NMI_ON          equ 0x0D    ; NMI enabled, as a BIOS leaves it (see nmi_on)

A20_NONE        equ 0       ; how A20 was enabled (so it can be put back)
A20_XMS         equ 1
A20_BIOS        equ 2
A20_8042        equ 3
A20_PORT92      equ 4

; The image's header (make_image.py)
struc image
  .magic:        resd 1     ; 'RZ32'
  .file_bytes:   resd 1     ; bytes that follow the header, copied as they are
  .memory_bytes: resd 1     ; with the zeroed data after them
  .entry:        resd 1     ; the entry's offset in the image
  .relocations:  resd 1     ; 32-bit image offsets after the file bytes
  .bytes:
endstruc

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

; In real mode (never before the CPU is known to be a 386 in real mode):
; DS, SS, FS and GS on this segment (none keeps a protected-mode
; descriptor), ESP at the top of our stack with its upper half clear, the
; real-mode interrupt table, NMI as it was found (interrupts as the caller
; has them).
%macro own_segments 0
    mov ax, cs
    mov ds, ax
    mov ss, ax
    mov esp, rm_stack_top       ; all of ESP: real-mode code may address by it
    mov fs, ax
    mov gs, ax
    lidt [rm_idtr]
    mov al, [nmi_on]
    out 0x70, al
%endmacro

; Entering protected mode: the flat data selector everywhere, the stack %1,
; the protected-mode IDT, NMI as it was found.
%macro flat_segments 1
    mov ax, DATA32_SEL
    mov ds, ax
    mov es, ax
    mov fs, ax
    mov gs, ax
    mov ss, ax
    mov esp, %1
    lidt [ebp + pm_idtr]
    mov al, [ebp + nmi_on]
    out 0x70, al
%endmacro

; From protected mode (EBP = stub_lin) to the real-mode label %1.
%macro to_real_mode 1
    mov word [ebp + rm_target], %1
    jmp pm_to_rm
%endmacro

; The transfer buffer takes the image's place once the image is copied: DOS
; need give more than the load image only when the image is smaller.
EXTRA_PARAGRAPHS equ ((TRANSFER_BYTES - (load_end - image_file)) > 0) * ((TRANSFER_BYTES - (load_end - image_file) + 15) / 16)

; ---------------------------------------------------------------- MZ header
section header start=0 vstart=0
mz:
    db 'MZ'
    dw (load_end - stub_begin + 32) % 512       ; bytes in the last page
    dw (load_end - stub_begin + 32 + 511) / 512 ; pages
    dw 0                                        ; relocations
    dw 2                                        ; header paragraphs
    dw EXTRA_PARAGRAPHS                         ; minimum extra paragraphs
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
    jmp early_exit
.is_386:
    ; The machine status word: PE set under a V86 monitor; EM set where the
    ; BIOS found no coprocessor (an FPU instruction would then trap to INT 7,
    ; whose usual handler does nothing and returns to it for ever).
    smsw ax
    test al, 1
    jz .real_mode
    mov dx, msg_v86
    jmp early_exit
.real_mode:
    ; NMI masked or not: port 70h's bit 7 where the chipset lets it be read
    ; back (an open bus reads FFh: then enabled, as every BIOS leaves it).
    ; Every mode switch masks NMI for its few instructions and puts back this.
    in al, 0x70
    cmp al, 0xFF
    je .nmi_known
    and al, 0x80
    or [nmi_on], al
.nmi_known:
    ; CR0.TS, set by a task switch or a program that uses it, would make the
    ; first FPU instruction trap to INT 7 (#NM), whose usual real-mode handler
    ; returns to the same instruction for ever. In real mode with no V86
    ; monitor (just checked) the CPU runs at privilege 0: CLTS is allowed.
    clts
    smsw ax
    test al, 4
    jnz .no_fpu
    ; The control word found (FNSTCW writes nothing where no FPU answers),
    ; put back at the end.
    fnstcw [found_control]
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
    jmp early_exit
.has_387:
    fninit
    mov byte [have_fpu], 1

    ; A VGA: the BIOS's display combination (AL = 1Ah when it knows the
    ; call) names a VGA (07h, 08h) or an MCGA (0Bh, 0Ch), which have mode
    ; 13h and the DAC too.
    mov ax, 0x1A00
    int 0x10
    cmp al, 0x1A
    jne .no_vga
    cmp bl, 0x07
    je .has_vga
    cmp bl, 0x08
    je .has_vga
    cmp bl, 0x0B
    je .has_vga
    cmp bl, 0x0C
    je .has_vga
.no_vga:
    mov dx, msg_no_vga
    jmp early_exit
.has_vga:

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
    ; Interrupt gates (interrupts off on entry): the CPU's exceptions, then
    ; the slave PIC's IRQs; the vectors between are not present.
    mov si, exc_offsets
    mov di, idt
    mov cx, 32
    call make_gates
    mov si, slave_offsets
    mov di, idt + SLAVE_VECTOR * 8
    mov cx, 8
    call make_gates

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
    jmp error_exit
.a20_on:
    call take_extended_memory
    jnc .have_memory
    mov dx, msg_no_memory
    jmp error_exit
.have_memory:

    ; Ctrl-C and Ctrl-Break only raise a flag; a critical error fails the
    ; DOS call that met it. DOS puts INT 23h and 24h back from the PSP when
    ; the program ends; INT 1Bh is ours to put back.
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
    mov dx, on_critical_error
    mov ax, 0x2524
    int 0x21
    ; The terminate address (PSP:000Ah, INT 22h's copy), where DOS goes when
    ; it ends the program itself (an Abort it would not turn into Fail, a
    ; DOS call that exits, inside a trip to real mode): ours, so that every
    ; end gives back what was taken. rm_exit puts DOS's back first.
    push es
    mov es, [psp_seg]
    mov eax, [es:0x0A]
    mov [old_terminate], eax
    mov word [es:0x0A], on_terminate
    mov [es:0x0C], cs
    pop es
    mov byte [terminate_hooked], 1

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

; Before anything is taken: prints the '$'-terminated line at DS:DX and
; exits with status 255, with 8086 instructions that are safe in V86 mode
; too (no LIDT, no 386 registers).
early_exit:
    mov ah, 0x09
    int 0x21
    mov ax, 0x4CFF
    int 0x21

; After the stub has taken things: the line at DS:DX, then what it took is
; given back and it exits with status 255.
error_exit:
    mov ah, 0x09
    int 0x21
    mov byte [exit_code], 255
    jmp rm_exit

; CX gates from the offsets at SI into the IDT at DI.
make_gates:
    xor eax, eax
    lodsw
    add eax, [stub_lin]
    mov [di], ax
    mov word [di + 2], CODE32_SEL
    mov word [di + 4], 0x8E00   ; present, ring 0, 32-bit interrupt gate
    shr eax, 16
    mov [di + 6], ax
    add di, 8
    loop make_gates
    ret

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
    inc byte [xms_enables]
    mov byte [a20_by], A20_XMS
    call a20_is_on
    jnc .done
.no_xms:
    call a20_is_on
    jnc .done
    call a20_by_hardware
.done:
    ret

; The BIOS, then the keyboard controller every AT has, then port 92h where
; it exists; CF clear once A20 is on. Also what turns it on again after a
; trip to real mode found it off.
a20_by_hardware:
    mov ax, 0x2401              ; the BIOS
    int 0x15
    jc .kbc
    cmp byte [a20_by], A20_NONE
    jne .bios_checked
    mov byte [a20_by], A20_BIOS
.bios_checked:
    call a20_settled
    jnc .done
.kbc:
    mov ah, 0xDF                ; output port: A20 on, the rest as usual
    call kbc_output_port
    jc .port92
    cmp byte [a20_by], A20_NONE
    jne .kbc_checked
    mov byte [a20_by], A20_8042
.kbc_checked:
    call a20_settled
    jnc .done
.port92:
    in al, 0x92
    cmp al, 0xFF                ; no port there: it reads all ones
    je .failed
    or al, 0x02
    and al, 0xFE                ; bit 0 would reset the machine
    out 0x92, al
    cmp byte [a20_by], A20_NONE
    jne .port92_checked
    mov byte [a20_by], A20_PORT92
.port92_checked:
    call a20_settled
    jnc .done
.failed:
    stc
.done:
    ret

; CF clear once a20_is_on agrees, within a few thousand tries (the line
; takes a moment on some machines).
a20_settled:
    push cx
    mov cx, 0x1000
.again:
    call a20_is_on
    jnc .on
    loop .again
    stc
.on:
    pop cx
    ret

; Writes AH to the keyboard controller's output port; CF set when the
; controller does not take it (none there, or one that never answers).
kbc_output_port:
    call kbc_ready
    jc .done
    mov al, 0xD1                ; write the output port
    out 0x64, al
    call kbc_ready
    jc .done
    mov al, ah
    out 0x60, al
    call kbc_ready
    jc .done
    mov al, 0xFF                ; a null command some controllers want after it
    out 0x64, al
    call kbc_ready
.done:
    ret

; CF clear once the controller's input buffer is empty (bounded).
kbc_ready:
    push cx
    mov cx, 0xFFFF
.wait:
    in al, 0x64
    test al, 0x02
    jz .ready
    loop .wait
    stc
    pop cx
    ret
.ready:
    clc
    pop cx
    ret

; CF clear when 0000:0500 and FFFF:0510 (1 MB higher) are different bytes.
; With interrupts off: with DOS=HIGH the byte 1 MB up is DOS's own code,
; which an interrupt must not run while it holds the test pattern.
a20_is_on:
    pushf
    cli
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
    popf
    clc
    ret
.wrapped:
    popf
    stc
    ret

; After a trip to real mode (interrupts off): A20 still on, or on again; if
; it cannot be, the program's memory is out of reach: a line, status 255.
a20_still_on:
    call a20_is_on
    jnc .on
    ; With an XMS driver, A20 is its to switch: asked again (each request
    ; counted, and undone at the end), so its own count stays true; the
    ; hardware only where it cannot.
    cmp byte [a20_by], A20_XMS
    jne .hardware
    cmp byte [xms_enables], 250
    jae .hardware
    mov ah, 0x05
    call far [xms_entry]
    cmp ax, 1
    jne .hardware
    inc byte [xms_enables]
    call a20_settled
    jnc .on
.hardware:
    call a20_by_hardware
    jnc .on
    mov ax, 0x0003
    int 0x10
    mov dx, msg_a20_lost
    jmp error_exit
.on:
    ret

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

; ----------------------------------- Ctrl-C, Ctrl-Break, critical errors
on_break:
    mov byte [cs:break_flag], 1
    iret

; DOS's "Abort, Retry, Fail?": fail the call (AL = 3), which then returns
; an error the program reports; where this error does not allow Fail (AH bit
; 3 clear), ignore it if allowed (bit 5), else abort: DOS then ends the
; program through the terminate address, which is ours (on_terminate).
on_critical_error:
    mov al, 3
    test ah, 0x08
    jnz .answer
    mov al, 0
    test ah, 0x20
    jnz .answer
    mov al, 2
.answer:
    iret

; DOS ended the program itself (the process is gone, its memory given back
; but not yet reused, SS:SP the parent's): what the stub took is given back,
; then on to DOS's own terminate address, with the parent's stack.
on_terminate:
    cli
    mov [cs:parent_stack], sp
    mov [cs:parent_stack + 2], ss
    own_segments
    sti
    call give_back
    cli
    lss sp, [cs:parent_stack]
    sti
    jmp far [cs:old_terminate]

; ------------------------------------------------------ mode switches
; Real mode to protected mode, at the linear address stub_lin +
; [pm_target_offset], with EBP = stub_lin. NMI is masked until the
; protected-mode IDT is loaded (flat_segments).
rm_to_pm:
    cli
    mov al, NMI_OFF
    out 0x70, al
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
; Protected mode (EBP = stub_lin) to real mode at [rm_target]; NMI masked
; until the real-mode interrupt table is loaded (own_segments).
pm_to_rm:
    cli
    mov al, NMI_OFF
    out 0x70, al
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
; The caller's interrupt flag is kept: off for the trip, as it was after.
rm_int32:
    pushfd
    cli
    push ebp
    push ebx
    push esi
    push edi
    call .base
.base:
    pop ebp
    sub ebp, .base
    mov eax, [esp + 24]
    mov [ebp + call_vector], al
    mov esi, [esp + 28]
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
    call a20_still_on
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
    popfd
    ret

; ------------------------------------------------ hardware interrupts
; An IRQ in protected mode ([esp] the real-mode vector it belongs to):
; its real-mode handler runs at once, with interrupts off as INT would
; leave them, then the interrupted code goes on.
irq_common:
    pushad
    push ds
    push es
    push fs
    push gs
    mov ax, DATA32_SEL
    mov ds, ax
    mov es, ax
    call .base
.base:
    pop ebp
    sub ebp, .base
    mov eax, [esp + 48]         ; above the four segments and PUSHAD
    mov [ebp + irq_vector], al
    mov [ebp + irq_esp], esp
    to_real_mode rm_irq

bits 16
rm_irq:
    own_segments
    movzx bx, byte [irq_vector]
    shl bx, 2
    xor ax, ax
    mov es, ax
    mov eax, [es:bx]
    mov [irq_target], eax
    pushf                       ; INT n, as the CPU does it
    call far [cs:irq_target]
    cli
    own_segments                ; a handler may leave another stack
    call a20_still_on
    mov word [pm_target_offset], pm_irq_return
    jmp rm_to_pm

bits 32
pm_irq_return:
    flat_segments [ebp + irq_esp]
    pop gs
    pop fs
    pop es
    pop ds
    popad
    add esp, 4
    iretd

%macro IRQ 1
irq_%1:
    push dword %1
    jmp irq_common
%endmacro
%assign i 8
%rep 8
IRQ %[i]
%assign i i + 1
%endrep
%assign i SLAVE_VECTOR
%rep 7
IRQ %[i]
%assign i i + 1
%endrep
; IRQ 15, or a spurious one from the slave (its in-service bit clear): that
; one reached the master as IRQ 2, which alone gets its EOI (a specific one,
; so no other request in service is ended), and is otherwise ignored.
irq_%[i]:
    push eax
    mov al, 0x0B
    out 0xA0, al
    in al, 0xA0
    mov ah, al
    mov al, 0x0A
    out 0xA0, al
    test ah, 0x80
    jz .spurious
    pop eax
    push dword SLAVE_VECTOR + 7
    jmp irq_common
.spurious:
    mov al, 0x62                ; OCW2: specific EOI, IRQ 2
    out 0x20, al
    pop eax
    iretd

; ---------------------------------------------- protected-mode start-up
pm_init:
    flat_segments [ebp + pm_stack_top]
    cld
    ; The image: its file bytes, then zeroed data, then relocations.
    lea esi, [ebp + image_file + image.bytes]
    mov edi, [ebp + start_info + info.image_base]
    mov ecx, [ebp + image_file + image.file_bytes]
    shr ecx, 2
    rep movsd
    mov ecx, [ebp + image_file + image.memory_bytes]
    sub ecx, [ebp + image_file + image.file_bytes]
    shr ecx, 2
    xor eax, eax
    rep stosd
    mov ecx, [ebp + image_file + image.relocations]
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
    mov eax, [ebp + start_info + info.image_base]
    add eax, [ebp + image_file + image.entry]
    sti                         ; hardware interrupts from here on (reflected)
    call eax
    cli
    add esp, 16
    call .base
.base:
    pop ebp
    sub ebp, .base
    mov [ebp + exit_code], al
    to_real_mode rm_exit

; ------------------------------------------------------- CPU exceptions
; Vectors 08h-0Fh are the master PIC's IRQ 0-7 as well: an IRQ there is one
; the PIC has in service, and is reflected; anything else is the CPU's.
%macro EXCEPTION 1
exc_%1:
%if %1 == 2
    ; NMI (a parity or I/O channel check): the real-mode INT 2 handler's, as
    ; under DOS, not an end; reflected like an IRQ.
    push dword 2
    jmp irq_common
%elif %1 == 15
    ; The CPU never raises vector 0Fh: it is IRQ 7, or a spurious IRQ 7 (a
    ; request gone before the PIC was asked for its vector: the in-service
    ; bit clear), which gets no EOI and is ignored.
    push eax
    mov al, 0x0B                ; OCW3: read the in-service register
    out 0x20, al
    in al, 0x20
    mov ah, al
    mov al, 0x0A
    out 0x20, al
    test ah, 0x80
    pop eax
    jnz irq_15
    iretd
%elif (%1 >= 8) && (%1 <= 14)
    push eax
    mov al, 0x0B                ; OCW3: read the in-service register
    out 0x20, al
    in al, 0x20
    mov ah, al
    mov al, 0x0A                ; and back to the request register
    out 0x20, al
    test ah, 1 << (%1 - 8)
    pop eax
    jnz irq_%1
%endif
%if (%1 != 2) && (%1 != 15)
%if (%1 == 8) || (%1 >= 10 && %1 <= 14) || (%1 == 17)
%else
    push dword 0                ; no error code from the CPU: a place holder
%endif
    push dword %1
    jmp exc_common
%endif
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
    mov ax, cs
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
    call give_back
    mov ah, 0x4C
    mov al, [exit_code]
    int 0x21

; Gives back INT 1Bh, the terminate address, XMS, A20 and the FPU as they
; were found (DS this segment, real mode).
give_back:
    cmp byte [terminate_hooked], 0
    je .terminate_done
    push es
    mov es, [psp_seg]
    mov eax, [old_terminate]
    mov [es:0x0A], eax
    pop es
    mov byte [terminate_hooked], 0
.terminate_done:
    cmp byte [int1b_hooked], 0
    je .int1b_done
    push ds
    lds dx, [old_int1b]
    mov ax, 0x251B
    int 0x21
    pop ds
    mov byte [int1b_hooked], 0
.int1b_done:
    cmp byte [xms_locked], 0
    je .unlocked
    mov ah, 0x0D
    mov dx, [xms_handle]
    call far [xms_entry]
    mov byte [xms_locked], 0
.unlocked:
    cmp byte [xms_allocated], 0
    je .freed
    mov ah, 0x0A
    mov dx, [xms_handle]
    call far [xms_entry]
    mov byte [xms_allocated], 0
.freed:
    mov al, [a20_by]
    cmp al, A20_XMS
    jne .not_xms
.xms_disable:                   ; each local enable asked for, undone
    cmp byte [xms_enables], 0
    je .a20_done
    mov ah, 0x06                ; XMS: local disable
    call far [xms_entry]
    dec byte [xms_enables]
    jmp .xms_disable
.not_xms:
    cmp al, A20_BIOS
    jne .not_bios
    mov ax, 0x2400
    int 0x15
    jmp .a20_done
.not_bios:
    cmp al, A20_8042
    jne .not_8042
    mov ah, 0xDD                ; output port: A20 off
    call kbc_output_port
    jmp .a20_done
.not_8042:
    cmp al, A20_PORT92
    jne .a20_done
    in al, 0x92
    and al, 0xFC
    out 0x92, al
.a20_done:
    mov byte [a20_by], A20_NONE
    cmp byte [have_fpu], 0      ; the FPU as the program found it
    je .fpu_done
    fninit
    fldcw [found_control]
.fpu_done:
    ret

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
    dw IDT_VECTORS * 8 - 1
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
irq_target:
    dd 0
xms_entry:
    dd 0
old_int1b:
    dd 0
old_terminate:
    dd 0
parent_stack:
    dw 0, 0                     ; SP, SS
stub_lin:        dd 0
pm_target_offset: dd 0
pm_stack_top:    dd 0
ext_base:        dd 0
saved_esp:       dd 0
irq_esp:         dd 0
regs_ptr:        dd 0
exc_eip:         dd 0
fpu_control:     dw FPU_CONTROL
found_control:   dw 0x037F       ; FNINIT's, unless the FPU holds another
probe:           dw 0
psp_seg:         dw 0
ext_kb:          dw 0
xms_handle:      dw 0
have_xms:        db 0
xms_allocated:   db 0
xms_locked:      db 0
int1b_hooked:    db 0
terminate_hooked: db 0
xms_enables:     db 0            ; XMS local enables asked for
a20_by:          db A20_NONE
break_flag:      db 0
exit_code:       db 0
call_vector:     db 0
irq_vector:      db 0
exc_vector:      db 0
have_fpu:        db 0
nmi_on:          db NMI_ON       ; port 70h's value out of a mode switch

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
slave_offsets:
%assign i SLAVE_VECTOR
%rep 8
    dw irq_%[i]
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

vdisk_mark:    db 'VDISK'
msg_exception: db 'RINGZOOM: CPU exception ', 0
msg_open:      db ' (', 0
msg_at:        db ') at ', 0
msg_offset:    db ', program offset ', 0
msg_crlf:      db 13, 10, 0

msg_no_386:    db 'RINGZOOM needs a 386 or later processor.', 13, 10, '$'
msg_no_fpu:    db 'RINGZOOM needs a 387 or later floating-point unit.', 13, 10, '$'
msg_v86:       db 'RINGZOOM cannot start in virtual 8086 mode: '
               db 'unload the memory manager (EMM386 or the like) and try again.', 13, 10, '$'
msg_no_vga:    db 'RINGZOOM needs a VGA (mode 13h and its colour table).', 13, 10, '$'
msg_no_a20:    db 'RINGZOOM cannot enable the A20 line.', 13, 10, '$'
msg_no_memory: db 'RINGZOOM: not enough extended memory for the program: load HIMEM.SYS, '
               db 'or free the extended memory an EMS manager or a RAM disk holds.', 13, 10, '$'
msg_a20_lost:  db 'RINGZOOM: the A20 line was switched off and cannot be switched on again.', 13, 10, '$'

line:       times 128 db 0

align 16
rm_stack:   times RM_STACK_BYTES db 0
rm_stack_top:

align 16
idt:        times IDT_VECTORS * 8 db 0

; The 32-bit image; once it is copied, its place holds the transfer buffer.
align 16
image_file:
    incbin IMAGE
load_end:
