#pragma once

// Names of the program that every part of it shares.
#define KVS_PRODUCT_NAME "Korvane"
// The four-part version of this build.
#define KVS_PRODUCT_VERSION "3.6.0.0"
// The page the welcome tab's support button opens.
#define KVS_DONATION_URL "https://korvane.orventa.org/donate"
