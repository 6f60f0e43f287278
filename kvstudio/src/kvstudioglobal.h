#pragma once

// Names of the program that every part of it shares.
#define KVS_PRODUCT_NAME "Korvane"
