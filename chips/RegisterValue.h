// A measured value as a converter's or sensor's register holds it: rounded
// to whole steps of the register's resolution and held within the range the
// register can show, as a real chip saturates instead of wrapping.
#pragma once

// value / step rounded down to whole steps, within lo..hi; a NaN gives 0.
int StepsDown(float value, float step, int lo, int hi);

// value / step rounded to the nearest whole step (halves up), within lo..hi;
// a NaN gives 0.
int StepsNearest(float value, float step, int lo, int hi);

// value toward zero, within lo..hi; a NaN gives 0.
int Saturated(float value, int lo, int hi);
