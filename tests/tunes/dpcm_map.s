; Two DPCM samples at the same address, $C000, in two banks that take turns
; in the window at $C000 through $5FFC: bank 1 holds 17 bytes of $FF (the
; level climbs), bank 2 33 bytes of $00 (it falls). Every 90 play calls:
; call 0 plays bank 1's sample, call 30 bank 2's, call 60 bank 1's again.
; Song 1 plays them at rate index 15, song 2 at rate index 7; song 3 starts
; bank 1's sample once, looping, at rate 15, and never stops it.
.include "nsf_header.inc"
NSF_HEADER 3, $8000, init, play, "dpcm_map", 0, 0, 0, 0, 1, 0, 0, 0

frame = $00
song  = $01

.segment "CODE"
init:   sta song
        lda #0
        sta frame
        lda #64
        sta DMC_LEVEL
        rts

play:   lda song
        cmp #2
        beq looping
        lda frame
        beq start_a
        cmp #30
        beq start_b
        cmp #60
        beq start_a
        jmp next

start_a:
        lda #1
        ldx #1                  ; 16 x 1 + 1 = 17 bytes
        jmp start
start_b:
        lda #2
        ldx #2                  ; 33 bytes
start:  sta BANK_WINDOW_4
        stx DMC_LENGTH
        lda #0                  ; $C000
        sta DMC_ADDRESS
        ldy song
        lda rates,y
        sta DMC_CONTROL
        lda #$0F                ; off, then on: a new start
        sta SOUND_ENABLE
        lda #$1F
        sta SOUND_ENABLE

next:   inc frame
        lda frame
        cmp #90
        bne done
        lda #0
        sta frame
done:   rts

looping:
        lda frame
        bne done
        inc frame
        lda #1
        sta BANK_WINDOW_4
        lda #1
        sta DMC_LENGTH
        lda #0
        sta DMC_ADDRESS
        lda #$4F                ; loop, rate 15
        sta DMC_CONTROL
        lda #$1F
        sta SOUND_ENABLE
        rts

rates:  .byte $0F, $07

.segment "BANK1"
        .res 17, $FF

.segment "BANK2"
        .res 33, $00
