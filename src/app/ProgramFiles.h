#pragma once
#include <QString>

// Puts the files the program opens by name (readme.txt, whatisnew.txt,
// help.html, the default report templates in Qr, the sample workbooks) into
// the program folder when they are missing there, and makes its working
// folders (Qr, temp, images). The files come from the installed copies in
// `shipped` (/usr/share/korvan for the package) and, for what is not there,
// from the program's resources. A file the user already has is never replaced.
void DeployProgramFiles(const QString& shipped);
// The same, from the installed copies beside this executable.
void DeployProgramFiles();
