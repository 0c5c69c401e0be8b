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
; NMI is masked while the CPU changes mode and enabled again after; an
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
;                       enabled again after each; written only, never read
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
; real-mode interrupt table, NMI enabled (interrupts as the caller has
; them).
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
; the protected-mode IDT, NMI enabled.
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

; At a protected-mode entry (an exception, an IRQ): the flat data segment in
; DS and ES, and EBP = stub_lin, from where the code runs.
%macro flat_data_and_stub_base 0
    mov ax, DATA32_SEL
    mov ds, ax
    mov es, ax
    call %%base
%%base:
    pop ebp
    sub ebp, %%base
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
    ; NMI is not read back from port 70h: the port is write-only on most
    ; chipsets, and what a read gives (the bus, the last index, a latch of
    ; the chipset's own) says nothing sure of the mask; a value with bit 7
    ; set, put back, would leave NMI masked after the exit. Every mode switch
    ; masks NMI for its few instructions and then enables it, as every BIOS
    ; leaves it (nmi_on), also at the end.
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

; The rest of the stub, a file a part, in this order (one section: the
; parts' code and data follow each other as written).
%include "stub/a20.asm"
%include "stub/extended_memory.asm"
%include "stub/real_mode_calls.asm"
%include "stub/exceptions.asm"
%include "stub/exit_and_data.asm"
