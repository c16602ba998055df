; A linear tune whose driver (driver.inc) holds the pulses at period 0
; between their notes, with their volume left as the envelope has it, as
; many rips hold a voice: pulse 1 rests a third of its notes, pulse 2 half
; of them, each rest lasting until the next note. One song of 24 orders,
; the loop from order 2 (as switching.nsf: 2 min 18 s after 13 s).
.include "nsf_header.inc"
NSF_HEADER 1, $8000, init, play, "still", 0, 0, 0, 0, 0, 0, 0, 0

BANKED          = 0
ORDER_WINDOW    = 0
PATTERN_WINDOW  = 0
ENVELOPE_WINDOW = 0
ORDER_BANK      = 0
ENVELOPE_BANK   = 0
ORDER_COUNT     = 24
LOOP_ORDER      = 2

.include "driver.inc"

.macro ORDER k
  .repeat 4, c
        .byte 0, <(patterns + (c * 8 + (k * 3 + c * 5 + k / 4) .mod 8) * 64)
        .byte >(patterns + (c * 8 + (k * 3 + c * 5 + k / 4) .mod 8) * 64), 0
  .endrepeat
.endmacro

orders:
  .repeat ORDER_COUNT, k
        ORDER k
  .endrepeat

; Eight patterns a voice: pulse 1, pulse 2, the triangle, the noise.
patterns:
  .repeat 8, p
        PATTERN 3 + p, 24, 24, 2, 3
  .endrepeat
  .repeat 8, p
        PATTERN 7 + p, 20, 20, 4, 2
  .endrepeat
  .repeat 8, p
        PATTERN 5 + p, 0, 24, 2, 7
  .endrepeat
  .repeat 8, p
        PATTERN 11 + p, 0, 16, 1, 4
  .endrepeat

        ENVELOPES_AND_VIBRATO
