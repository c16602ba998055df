; The MMC5's two pulses, one note each: pulse 1 at t = 253 (440.40 Hz, 50 %)
; from init, pulse 2 at t = 507 (220.20 Hz, 25 %) from play call 30. Both
; hold (length halted, constant volume 15). Init also checks what tunes read
; back: the product of $5205 x $5206 and a byte of the chip's RAM, stored at
; $10-$12 ($FF x $FF = $FE01; RAM $5C00 written $A5 and read back).
.include "chip_header.inc"
CHIP_NSF_HEADER 1, $8000, init, play, "mmc5", $08

.segment "CODE"
init:   lda #0
        sta $00
        lda #$FF
        sta $5205
        sta $5206
        lda $5205
        sta $10
        lda $5206
        sta $11
        lda #$A5
        sta $5C00
        lda $5C00
        sta $12
        lda #$03
        sta $5015
        lda #$BF                ; duty 2, halt, constant volume 15
        sta $5000
        lda #<253
        sta $5002
        lda #>253
        sta $5003
        rts

play:   inc $00
        lda $00
        cmp #30
        bne :+
        lda #$7F                ; duty 1, halt, constant volume 15
        sta $5004
        lda #<507
        sta $5006
        lda #>507
        sta $5007
:       rts
