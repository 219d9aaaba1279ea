#pragma once

// The program's own accessible interfaces, for Qt's accessibility factory: the form's window, its
// client area (from the FormAccessibility child given to it), its menu bar and entries
// (AccessibleMenuBarPart). Installed before the first window is made; installing again does nothing.
void InstallAccessibleFactory();
