; Part of the start-up stub (stub.asm, which includes it).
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
nmi_on:          db NMI_ON       ; port 70h's value out of a mode switch: NMI enabled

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
