// The subcommands of trox-tool. Each takes the arguments after its own name and
// returns the process exit status.
#pragma once

int archiveCommand(int argc, char** argv);
int assetsCommand(int argc, char** argv);
int meshCommand(int argc, char** argv);
int timelineCommand(int argc, char** argv);
int captureCommand(int argc, char** argv);
