; A DMC sample at $C000 (17 bytes, rate 15) from a switched bank: bank 1
; holds $FF bytes (every bit raises the level), bank 2 $00 bytes (every bit
; lowers it). Init sets the level to 64 and starts the sample from bank 1;
; on play call 20 bank 2 takes the window at $C000. Song 1 plays the sample
; once and starts it again on call 20 (the usual re-trigger, $4015 bit 4 off
; then on), so the same address gives the other bank's bytes; song 2 loops
; it, and its later fetches come from bank 2.
.include "nsf_header.inc"
NSF_HEADER 2, $8000, init, play, "dpcm bank", 0, 0, 0, 0, 1, 0, 0, 0

calls = $00
song  = $01

.segment "CODE"
init:   sta song
        tax
        lda #0
        sta calls
        lda #$0F                ; the DMC stopped
        sta SOUND_ENABLE
        lda #$40
        sta DMC_LEVEL
        lda dmc_control,x
        sta DMC_CONTROL
        lda #$00                ; $C000
        sta DMC_ADDRESS
        lda #$01                ; 17 bytes
        sta DMC_LENGTH
        lda #$1F
        sta SOUND_ENABLE
        rts

play:   inc calls
        lda calls
        cmp #20
        bne done
        lda #2
        sta BANK_WINDOW_4
        lda song
        bne done                ; the loop goes on by itself
        lda #$0F
        sta SOUND_ENABLE
        lda #$1F
        sta SOUND_ENABLE
done:   rts

dmc_control: .byte $0F, $4F     ; rate 15; the second loops

.segment "BANK1"
        .res $1000, $FF
.segment "BANK2"
        .res $1000, $00
