#pragma once
// COM on the window thread, which the shell's calls need: set up once at
// start-up and released by exitProgram.

// Apartment-threaded, without the old DDE that OLE1 servers would use.
// A failure is left alone: the shell then works as well as it can.
void startComApartment();

// Balances a successful startComApartment; nothing otherwise.
void releaseComApartment();
