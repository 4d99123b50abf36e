#pragma once

// Start and end of the node-set layer's process-wide services. The layer keeps
// no process-wide state, so both calls only count; they exist so that callers
// bracket their work the same way whatever layer sits underneath.
class UaPlatformLayer
{
public:
    static int init();
    static void cleanup();
    // Number of init() calls not yet matched by cleanup().
    static int initCount();
};
