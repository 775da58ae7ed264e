[IMG ID]
ID=00402377
Name=Tarn.Marks
Copyright=waybook,2026
LblCoding=9
CodePage=1251
Levels=2
Level0=22
Level1=21
Transparent=Y
Preprocess=F
POIIndex=N
TreSize=511
RgnLimit=1024
[END-IMG ID]


[POI]
Data0=(50.250000,30.500000)
Type=0x11500
Label=Tom & Jerry
[END]
[POLYLINE]
Data0=(50.250000,30.500000),(50.750000,31.000000)
Type=0x10f16
Label= Camp 
[END]
[POLYGON]
Data0=(20.000000,10.000000),(20.000000,11.000000),(21.000000,11.000000),(20.000000,10.000000)
Type=0x1101b
Label=Square
[END]
[POLYGON]
Data0=(40.748817,-73.985428),(40.748817,-73.985428)
Type=0x1101b
Label=Twin
[END]
[POI]
Data0=(2.500000,1.250000)
Type=0x0b00
Label=Ctlname
[END]
[POI]
Data0=(55.755814,37.617635)
Type=0x0b00
Label=Москва
[END]
[POLYLINE]
Data0=(55.750000,37.500000),(55.800000,37.600000),(55.700000,37.700000)
Type=0x10f16
Label=Путь
[END]

