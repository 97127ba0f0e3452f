#pragma once

// The file format of a settings object: the application's files are XML, JSON is offered for
// import, export and the API.
enum class NTSettingsFormat { XML = 0, JSON = 1 };
