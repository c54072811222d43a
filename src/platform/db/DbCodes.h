#pragma once

// The classes of failure a DbError carries, whichever engine raised it. The
// numbers are the embedded engine's own primary codes, so either engine's
// failure reads the same to the code that tells them apart.
namespace DbCode {
constexpr int Error = 1;
constexpr int Busy = 5;
constexpr int Locked = 6;
constexpr int ReadOnly = 8;
constexpr int IoErr = 10;
constexpr int Corrupt = 11;
constexpr int NotFound = 12;
constexpr int Full = 13;
constexpr int CantOpen = 14;
constexpr int TooBig = 18;
constexpr int Constraint = 19;
constexpr int Misuse = 21;
constexpr int Auth = 23;
constexpr int Range = 25;
constexpr int NotADb = 26;
// The server went away (no such code on the file engine, where the file stays).
constexpr int NotConnected = 1001;
// The server wants a password and none was given (nor found in ~/.pgpass).
constexpr int NeedsPassword = 1002;
}
