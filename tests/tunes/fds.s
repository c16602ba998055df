; The FDS's wave: 32 steps at 63, 32 at 0, at p = 1031 (439.94 Hz) with the
; envelope off at gain 32 from init, then at p = 515 (219.75 Hz) from play
; call 60 without a restart. Tune code runs from the RAM at $6000: init
; copies a routine there and calls it; the routine writes $5A to $8100 (RAM
; for an FDS tune) and init reads it back to $10.
.include "chip_header.inc"
CHIP_NSF_HEADER 1, $8000, init, play, "fds", $04

.segment "CODE"
init:   lda #0
        sta $00
        ldx #0
:       lda routine,x
        sta $6000,x
        inx
        cpx #routine_end - routine
        bne :-
        jsr $6000
        lda $8100
        sta $10
        lda #$80                ; wave RAM open
        sta $4089
        ldx #0
:       lda #63
        cpx #32
        bcc :+
        lda #0
:       sta $4040,x
        inx
        cpx #64
        bne :--
        lda #$00                ; wave RAM closed, master volume 1
        sta $4089
        lda #$80                ; modulation halted
        sta $4087
        lda #$FF                ; envelope off, gain 63 (sounds as 32)
        sta $4080
        lda #<1031
        sta $4082
        lda #$40 | >1031        ; envelopes stopped, wave running
        sta $4083
        rts

play:   inc $00
        lda $00
        cmp #60
        bne :+
        lda #<515
        sta $4082
        lda #$40 | >515
        sta $4083
:       rts

routine: lda #$5A
        sta $8100
        rts
routine_end:
