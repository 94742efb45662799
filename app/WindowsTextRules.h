// The running system's text services for the start-up checks: conversion to
// the ANSI code page, the system's case-insensitive comparison and its
// code-page-aware lower-casing.
#pragma once

#include "StartupChecks.h"

const TextRules& WindowsTextRules();
