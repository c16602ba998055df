; Song 3: "Greensleeves", in four parts that each live in a bank of their
; own. The engine pages each part into $B000-$BFFF through $5FFB when the
; part before it ends, so the song switches banks while it plays. The third
; part also leaves the noise voice switched off through $4015.

.include "music.inc"

.export song3_order

E = 12          ; ticks per eighth note; a bar of 3/8 is 36
DE = E + E / 2  ; dotted eighth
S = E / 2       ; sixteenth
Q = E * 2
DQ = E * 3

; The order list stays in bank 0, which is never paged out.
.segment "CODE"

song3_order:
  PART 3, $0F, a_melody, a_harmony, a_bass, a_drums
  PART 4, $0F, b_melody, b_harmony, b_bass, b_drums
  PART 5, $07, c_melody, c_harmony, c_bass, c_drums
  PART 6, $0F, d_melody, d_harmony, d_bass, d_drums
  ORDER_LOOP song3_order

; Each part starts one eighth before its first bar and ends one eighth
; short of its last, so the tune's upbeat falls inside the part.

.macro VERSE_FIRST_HALF
  N C5, Q
  N D5, E
  N E5, DE
  N F5, S
  N E5, E
.endmacro
.macro VERSE_TAIL
  N D5, Q
  N B4, E
  N G4, DE
  N A4, S
  N B4, E
  N C5, Q
  N A4, E
  N A4, DE
  N Gs4, S
  N A4, E
  N B4, Q
  N Gs4, E
.endmacro
.macro VERSE_CADENCE
  N D5, Q
  N B4, E
  N G4, DE
  N A4, S
  N B4, E
  N C5, DE
  N B4, S
  N A4, E
  N Gs4, DE
  N Fs4, S
  N Gs4, E
  N A4, DQ
  N A4, Q
.endmacro

; The verse: upbeat and sixteen bars.
.macro VERSE
  N A4, E
  VERSE_FIRST_HALF
  VERSE_TAIL
  N E4, Q
  N A4, E
  VERSE_FIRST_HALF
  VERSE_CADENCE
.endmacro

; The refrain.
.macro REFRAIN
  N A4, E
  N G5, DQ
  N G5, DE
  N Fs5, S
  N E5, E
  VERSE_TAIL
  N E4, DQ
  N G5, DQ
  N G5, DE
  N Fs5, S
  N E5, E
  VERSE_CADENCE
.endmacro

; Broken chords, one bar of three eighths each.
.macro CHORD root
  .if root = A3
    N A3, E
    N C4, E
    N E4, E
  .elseif root = C4
    N C4, E
    N E4, E
    N G4, E
  .elseif root = G3
    N G3, E
    N B3, E
    N D4, E
  .else
    N E3, E
    N Gs3, E
    N B3, E
  .endif
.endmacro

; The chords of the verse and of the refrain, as broken chords, with the
; upbeat rest and the short last bar.
.macro VERSE_CHORDS
  R E
  CHORD A3
  CHORD C4
  CHORD G3
  CHORD G3
  CHORD A3
  CHORD E3
  CHORD E3
  CHORD A3
  CHORD A3
  CHORD C4
  CHORD G3
  CHORD G3
  CHORD A3
  CHORD E3
  CHORD A3
  N A3, E
  N E4, E
.endmacro
.macro REFRAIN_CHORDS
  R E
  CHORD C4
  CHORD C4
  CHORD G3
  CHORD G3
  CHORD A3
  CHORD E3
  CHORD E3
  CHORD E3
  CHORD C4
  CHORD C4
  CHORD G3
  CHORD G3
  CHORD A3
  CHORD E3
  CHORD A3
  N A3, E
  N E4, E
.endmacro

; The bass: one root a bar on the triangle (heard an octave below the note
; named), as counted notes (a quarter and an eighth a bar, each ending by
; itself) or as held ones (a dotted quarter each, the last stopped by a rest).
.macro BASS_BAR held, root
  .if held
    N root, DQ
  .else
    N root, Q
    N root, E
  .endif
.endmacro
.macro BASS held, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12, r13, r14, r15
  R E
  BASS_BAR held, r1
  BASS_BAR held, r2
  BASS_BAR held, r3
  BASS_BAR held, r4
  BASS_BAR held, r5
  BASS_BAR held, r6
  BASS_BAR held, r7
  BASS_BAR held, r8
  BASS_BAR held, r9
  BASS_BAR held, r10
  BASS_BAR held, r11
  BASS_BAR held, r12
  BASS_BAR held, r13
  BASS_BAR held, r14
  BASS_BAR held, r15
  N A3, E
  R E
.endmacro
.macro VERSE_BASS held
  BASS held, A3, C4, G3, G3, A3, E3, E3, A3, A3, C4, G3, G3, A3, E3, A3
.endmacro
.macro REFRAIN_BASS held
  BASS held, C4, C4, G3, G3, A3, E3, E3, E3, C4, C4, G3, G3, A3, E3, A3
.endmacro

; Drums: a kick and two hats a bar, or kick, hat and snare.
.macro DRUMS snare
  HAT E
  .repeat 15
    KICK E
    HAT E
    .if snare
      SNARE E
    .else
      HAT E
    .endif
  .endrepeat
  KICK E
  HAT E
.endmacro

.segment "PART3A"
a_melody:
  INST INST_FLUTE
  VERSE
  PART_END
a_harmony:
  INST INST_PLUCK
  VERSE_CHORDS
  PART_END
a_bass:
  INST TRI_LONG
  VERSE_BASS 0
  PART_END
a_drums:
  DRUMS 0
  PART_END

.segment "PART3B"
b_melody:
  INST INST_REED
  REFRAIN
  PART_END
b_harmony:
  INST INST_ORGAN
  REFRAIN_CHORDS
  PART_END
b_bass:
  INST TRI_HELD
  REFRAIN_BASS 1
  PART_END
b_drums:
  DRUMS 1
  PART_END

.segment "PART3C"
c_melody:
  INST INST_PLUCK
  VERSE
  PART_END
c_harmony:
  INST INST_FLUTE
  VERSE_CHORDS
  PART_END
c_bass:
  INST TRI_SHORT
  VERSE_BASS 0
  PART_END
; Played with the noise voice switched off: nothing of it is heard.
c_drums:
  DRUMS 0
  PART_END

.segment "PART3D"
d_melody:
  INST INST_ORGAN
  REFRAIN
  PART_END
d_harmony:
  INST INST_REED
  REFRAIN_CHORDS
  PART_END
d_bass:
  INST TRI_HELD
  REFRAIN_BASS 1
  PART_END
d_drums:
  DRUMS 1
  PART_END
