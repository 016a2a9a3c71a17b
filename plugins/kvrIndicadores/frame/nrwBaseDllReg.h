// Registration unit of the plug-in: the registered report class and the two exports the
// host finds by name.
#pragma once

#include "nrw/BaseDll.h"

// The registered report class; set once, when the library is loaded.
extern const nrw::TnrwBaseDllClass* FClassDll;

extern "C" {
// Prints the report for the host report object at `AReport`.
__attribute__((visibility("default"))) void Imprimir(void* AReport);
// The registered report class.
__attribute__((visibility("default"))) const nrw::TnrwBaseDllClass* ClassDll();
}
