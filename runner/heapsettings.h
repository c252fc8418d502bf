#pragma once

// The program's settings of the C library's heap, made first thing at start, before any thread.
class HeapSettings final
{
public:
    static void apply();
};
