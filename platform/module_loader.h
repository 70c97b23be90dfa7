// Loading the archiver module at run time by its library name.
#pragma once
