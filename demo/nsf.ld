# Layout of demo.nsf: the 128-byte header, then seven 4 KB banks. Bank 0
# holds the engine and sits in windows 0 and 4-7, banks 1 and 2 hold the
# first two songs, and banks 3-6 each hold one part of the third song, which
# the engine pages into window 3 ($B000-$BFFF) as the song moves on.
# A file is banked or linear as a whole (one non-zero bank byte in the header
# makes it banked), so the whole demo is banked: the first two songs simply
# never page, and every song's init sets all eight windows, since the banks
# a song leaves behind carry over into the next.
MEMORY {
  ZP:     start = $0000, size = $0100, type = rw, file = "";
  HEADER: start = $0000, size = $0080, file = %O, fill = yes;
  BANK0:  start = $8000, size = $1000, file = %O, fill = yes;
  BANK1:  start = $9000, size = $1000, file = %O, fill = yes;
  BANK2:  start = $A000, size = $1000, file = %O, fill = yes;
  BANK3:  start = $B000, size = $1000, file = %O, fill = yes;
  BANK4:  start = $B000, size = $1000, file = %O, fill = yes;
  BANK5:  start = $B000, size = $1000, file = %O, fill = yes;
  BANK6:  start = $B000, size = $1000, file = %O, fill = yes;
}
SEGMENTS {
  ZEROPAGE: load = ZP, type = zp;
  HEADER:   load = HEADER, type = ro;
  CODE:     load = BANK0, type = ro;
  VECTORS:  load = BANK0, type = ro, start = $8FFA;
  SONG1:    load = BANK1, type = ro;
  SONG2:    load = BANK2, type = ro;
  PART3A:   load = BANK3, type = ro;
  PART3B:   load = BANK4, type = ro;
  PART3C:   load = BANK5, type = ro;
  PART3D:   load = BANK6, type = ro;
}
