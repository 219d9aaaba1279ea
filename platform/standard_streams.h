#pragma once

// Opens each of the standard streams (descriptors 0 to 2) that the program was started without
// on /dev/null. Otherwise the next connection or file opened takes that descriptor, and whatever
// is written to the stream, a library's warning, lands in it: an X connection given descriptor 2
// takes the warning text for requests and waits for a reply forever. Called first thing.
void OpenClosedStandardStreams();
