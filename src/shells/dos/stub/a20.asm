; Part of the start-up stub (stub.asm, which includes it).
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

