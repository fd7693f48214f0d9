// The library's allocation layer: every allocation of the library goes
// through awtAlloc and is released with awtFree.
//
// Tests make the n-th allocation from now fail with awtAllocFailAt, so that
// every "no memory" path can be reached.
#pragma once

#include <cstddef>

extern "C" {

// cb zero-filled bytes, or null when there is no memory (or the test switch
// says so). awtAlloc(0) gives a valid, unique block.
void *awtAlloc(std::size_t cb);
// Releases a block of awtAlloc; null is ignored.
void awtFree(void *p);

// Test switch: the n-th call of awtAlloc from now on fails (1: the next
// one), once; 0 turns the switch off.
void awtAllocFailAt(unsigned long n);
// Makes the calling thread's allocations invisible to the switch unless the
// thread armed it itself: the callback thread runs Java handlers at any
// moment, and their allocations must not take a failure that a test arms
// for the thread it drives (or for the server thread working for it).
void awtAllocSwitchExempt(void);
// A request handed to the server thread (called by its issuer before the
// hand-over) and the request the calling thread serves (null when done):
// while serving another thread's request, the server's allocations are that
// thread's, and only those for the thread that armed the switch count.
void awtAllocSwitchRequest(const void *request);
void awtAllocSwitchServe(const void *request);
// Calls of awtAlloc so far that the switch counted, successful or not.
unsigned long awtAllocCount(void);
// Blocks of awtAlloc not yet released: the library's records, texts and
// buffers alive now (for tests that check everything comes back).
unsigned long awtAllocLive(void);

}  // extern "C"
