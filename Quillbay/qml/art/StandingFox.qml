import QtQuick
import Quillbay 1.0

// The fox standing in profile: run (phase in turns, negative = standing still), wag and
// headTilt (degrees), blink, and happy (which wins).
StandingFoxItem {
    Accessible.ignored: true
}
