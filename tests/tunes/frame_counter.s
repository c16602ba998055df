; Play writes only $4015 and $4017: it reads $4015 into $10 (as drivers poll
; it), writes $0F to $4015 and $C0 to $4017 (5-step mode, IRQ inhibited),
; so the frame sequencer restarts on every call with a quarter and a half
; frame at once: 4 quarter and 2 half frames a call. Song 1 writes nothing
; else at all. Song 2's init also starts a note on pulse 1: envelope period 3
; without loop (one step down every 4 quarter frames, so one a call) and
; length 20 (10 calls).
.include "nsf_header.inc"
NSF_HEADER 2, $8000, init, play, "frame counter", 0, 0, 0, 0, 0, 0, 0, 0

status = $10

.segment "CODE"
init:   tax
        lda #$0F
        sta SOUND_ENABLE
        txa
        beq done
        lda #$83                ; duty 2, decay with period 3
        sta PULSE1_CONTROL
        lda #$08
        sta PULSE1_SWEEP
        lda #$FD
        sta PULSE1_LOW
        lda #$10                ; length index 2: 20
        sta PULSE1_HIGH
done:   rts

play:   lda SOUND_ENABLE
        sta status
        lda #$0F
        sta SOUND_ENABLE
        lda #$C0
        sta FRAME_COUNTER
        rts
