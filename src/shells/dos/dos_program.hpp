// What a DOS executable runs once the platform is up; returns its exit
// status. RINGZOOM.EXE runs the demo; the test programs run their own.
#pragma once

int dos_program();
