; A banked tune whose driver switches banks as many rips do, about eleven
; times a play call (driver.inc), half of them to the bank already mapped.
; The patterns of each voice lie in two banks of their own, so the pattern
; window changes bank at least eight times a call. One song of 24 orders,
; the loop from order 2 (2 min 18 s, after an intro of 13 s).
.include "nsf_header.inc"
NSF_HEADER 1, $8000, init, play, "switching", 0, 1, 1, 10, 0, 0, 0, 0

BANKED          = 1
ORDER_WINDOW    = 1     ; $9000
PATTERN_WINDOW  = 2     ; $A000
ENVELOPE_WINDOW = 3     ; $B000
ORDER_BANK      = 1
ENVELOPE_BANK   = 10
ORDER_COUNT     = 24
LOOP_ORDER      = 2

.include "driver.inc"

; Pattern p (0-7) of voice c lies in bank 2 + 2c + p / 4, at $A000 + 64 (p mod 4).
.macro PATTERN_OF c, p
        .byte 2 + c * 2 + (p) / 4, <($A000 + ((p) .mod 4) * 64), >($A000 + ((p) .mod 4) * 64), 0
.endmacro

.macro ORDER k
  .repeat 4, c
        PATTERN_OF c, (k * 3 + c * 5 + k / 4) .mod 8
  .endrepeat
.endmacro

.segment "BANK1"
orders:
  .repeat ORDER_COUNT, k
        ORDER k
  .endrepeat

; Each voice's eight patterns: the pulses' melody and harmony, the
; triangle's bass, the noise's beat (noise "notes" choose its period).
.macro VOICE_PATTERNS first, seed, low, span, every, rest_every
  .repeat 4, p
        PATTERN seed + p + first, low, span, every, rest_every
  .endrepeat
.endmacro

.segment "BANK2"
        VOICE_PATTERNS 0, 3, 24, 24, 1, 5
.segment "BANK3"
        VOICE_PATTERNS 4, 3, 24, 24, 1, 5
.segment "BANK4"
        VOICE_PATTERNS 0, 7, 20, 20, 2, 3
.segment "BANK5"
        VOICE_PATTERNS 4, 7, 20, 20, 2, 3
.segment "BANK6"
        VOICE_PATTERNS 0, 5, 0, 24, 2, 7
.segment "BANK7"
        VOICE_PATTERNS 4, 5, 0, 24, 2, 7
.segment "BANK8"
        VOICE_PATTERNS 0, 11, 0, 16, 1, 4
.segment "BANK9"
        VOICE_PATTERNS 4, 11, 0, 16, 1, 4
.segment "BANK10"
        ENVELOPES_AND_VIBRATO
