[playlist]
NumberOfEntries=2
File1=a.nsf::NSF,$00,ƒeƒXƒg,-,-
File2=a.nsf::NSF,2,,1:02:03.4
Version=2
