#pragma once
#include <QByteArray>

class Connection;

// A scan-like page (A4 proportions, grey text lines, a heading, a red seal)
// as JPEG bytes; `dpi` sets its size (75: 620 × 877), `seed` varies it.
QByteArray DemoScanPage(int seed, int dpi = 75, int quality = 80);

// Gives every `every`-th contract of the demo register (at most `contracts` of
// them) one to three scanned pages ("第1页" …), unless it already has pictures.
// Returns the number of pages added. Throws DbError on failure.
int FillDemoPictures(Connection& c, int every = 7, int contracts = 40);
