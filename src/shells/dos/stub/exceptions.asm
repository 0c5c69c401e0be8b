; Part of the start-up stub (stub.asm, which includes it).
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
;
; Why the in-service bit tells them apart. The PIC sets IRQ n's bit as the
; CPU takes the interrupt, and the handler's EOI clears it. Every IRQ taken
; here is reflected at once to its real-mode handler, which runs in real
; mode and sends its EOI before it returns (the BIOS's, DOS's and the
; drivers' handlers all do, or they would hold IRQ n and every lower one
; off for good in the PIC's fully nested mode): by the time the program's
; own code runs again, the bit is clear, so a CPU exception 08h-0Eh, which
; only the program's code or this stub can raise, meets a clear bit and is
; taken as an exception. The one way around it is a real-mode handler that
; returns with its EOI still to send (a resident program that sends it from
; a later interrupt): while its bit stays set, an exception of that vector
; would be reflected to the handler as if IRQ n, and return to the faulting
; instruction, which faults again - the demo would stop with no message
; instead of one. Nothing the demo itself starts does that, and such a
; handler already keeps every IRQ of lower priority than its own from
; coming; the PIC gives no way to tell an IRQ whose bit was set before from
; one set now, so this is left as it is.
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
    flat_data_and_stub_base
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

