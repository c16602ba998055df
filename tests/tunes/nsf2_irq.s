; NSF2 with IRQs (flag bit 4), taken through the vector at $FFFE to the
; routine whose address init keeps at $30; each IRQ counts itself in
; $00-$01. Song 1: NSF2's timer with reload 1999 ($401B-$401C), run by
; $401D, interrupts enabled; its IRQ routine writes $401D first, which
; clears the IRQ and restarts the count. Song 2: the frame counter's IRQ
; (4-step mode, IRQ allowed: $4017 = $00) at 60 Hz, cleared by reading
; $4015. Song 3: the timer of song 1 with interrupts left disabled. Play is
; called as usual and does nothing.
.include "nsf_header.inc"
NSF_HEADER 3, $8000, init, play, "nsf2 irq", 0, 0, 0, 0, 0, 0, 0, 0, $10

irqs    = $00
handler = $30

.segment "CODE"
init:   tax
        lda handler_low,x
        sta handler
        lda handler_high,x
        sta handler+1
        cpx #1
        beq frame
        jsr start_timer
        cpx #2
        beq masked
        cli
masked: rts
frame:  lda #$00
        sta FRAME_COUNTER
        cli
        rts

start_timer:
        lda #<1999
        sta IRQ_RELOAD_LOW
        lda #>1999
        sta IRQ_RELOAD_HIGH
        lda #$01
        sta IRQ_CONTROL
        rts

irq:    jmp (handler)

timer_irq:
        pha
        lda #$01
        sta IRQ_CONTROL
        jmp count
frame_irq:
        pha
        lda SOUND_ENABLE
count:  inc irqs
        bne :+
        inc irqs+1
:       pla
        rti

play:   rts

handler_low:  .byte <timer_irq, <frame_irq, <timer_irq
handler_high: .byte >timer_irq, >frame_irq, >timer_irq

.segment "VECTORS"
        .word 0, 0, irq         ; NMI, reset, IRQ
