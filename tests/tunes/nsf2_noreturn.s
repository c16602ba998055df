; NSF2 with an init that does not return (flag bit 5). Called with Y = $80,
; init keeps Y at $10, starts a held note on pulse 1 and returns; called
; again with Y = $81 it keeps Y at $11 and counts its rounds in $00-$01 for
; ever. Play interrupts that loop at the play rate: it counts itself in $02
; and writes the count to $4002.
.include "nsf_header.inc"
NSF_HEADER 1, $8000, init, play, "nsf2 init loops", 0, 0, 0, 0, 0, 0, 0, 0, $20

rounds = $00
calls  = $02
first  = $10
second = $11

.segment "CODE"
init:   cpy #$81
        beq main
        sty first
        lda #$BF                ; duty 2, halt, constant volume 15
        sta PULSE1_CONTROL
        lda #$08
        sta PULSE1_SWEEP
        lda #$00
        sta PULSE1_LOW
        lda #$09                ; t = $100
        sta PULSE1_HIGH
        rts
main:   sty second
loop:   inc rounds
        bne loop
        inc rounds+1
        jmp loop

play:   inc calls
        lda calls
        sta PULSE1_LOW
        rts
