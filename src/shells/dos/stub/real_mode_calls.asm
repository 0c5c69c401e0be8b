; Part of the start-up stub (stub.asm, which includes it).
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
    flat_data_and_stub_base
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

