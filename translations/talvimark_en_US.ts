<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
  <context>
    <name>APIReferenceBuilder</name>
    <message>
      <source>Arguments</source>
      <translation>Arguments</translation>
    </message>
    <message>
      <source>Returns</source>
      <translation>Returns</translation>
    </message>
    <message>
      <source>Usage</source>
      <translation>Usage</translation>
    </message>
    <message>
      <source>or</source>
      <translation>or</translation>
    </message>
  </context>
  <context>
    <name>AddEDFAnnotation</name>
    <message>
      <source>Adding annotation to EDF</source>
      <translation>Adding annotation to EDF</translation>
    </message>
    <message>
      <source>Text for annotation</source>
      <translation>Text for annotation</translation>
    </message>
    <message>
      <source>Position in msecs</source>
      <translation>Position in msecs</translation>
    </message>
    <message>
      <source>Duration in msecs</source>
      <translation>Duration in msecs</translation>
    </message>
  </context>
  <context>
    <name>AddLogItem</name>
    <message>
      <source>Log the text</source>
      <translation>Log the text</translation>
    </message>
    <message>
      <source>Message to log</source>
      <translation>Message to log</translation>
    </message>
    <message>
      <source>[Optional] Type of message</source>
      <translation>[Optional] Type of message</translation>
    </message>
  </context>
  <context>
    <name>BCI</name>
    <message>
      <source>Get all available control values, by default the 'meditation' and 'concentration' values</source>
      <translation>Get all available control values, by default the 'meditation' and 'concentration' values</translation>
    </message>
    <message>
      <source>Percent of 'meditation'</source>
      <translation>Percent of 'meditation'</translation>
    </message>
    <message>
      <source>Percent of 'concentration'</source>
      <translation>Percent of 'concentration'</translation>
    </message>
  </context>
  <context>
    <name>BCICategory</name>
    <message>
      <source>Percentage of how much the user is relaxed, meditated (high alpha)</source>
      <translation>Percentage of how much the user is relaxed, meditated (high alpha)</translation>
    </message>
    <message>
      <source>Percentage of how much the user is focused</source>
      <translation>Percentage of how much the user is focused</translation>
    </message>
    <message>
      <source>Discrete brain state recognition (states are recorded for every user and every session separately)</source>
      <translation>Discrete brain state recognition (states are recorded for every user and every session separately)</translation>
    </message>
    <message>
      <source>Standard BCI modes in TalvimarkPro are:</source>
      <translation>Standard BCI modes in TalvimarkPro are:</translation>
    </message>
  </context>
  <context>
    <name>BCIs</name>
    <message>
      <source>Get all available control values, by default the 'meditation' and 'concentration' values for all nodes</source>
      <translation>Get all available control values, by default the 'meditation' and 'concentration' values for all nodes</translation>
    </message>
    <message>
      <source>Array of BCI results for all nodes</source>
      <translation>Array of BCI results for all nodes</translation>
    </message>
  </context>
  <context>
    <name>BaseMentalStateRecord</name>
    <message>
      <source>Index of state</source>
      <translation>Index of state</translation>
    </message>
  </context>
  <context>
    <name>BasePropertyView</name>
    <message>
      <source>Set default to</source>
      <translation>Set default to</translation>
    </message>
  </context>
  <context>
    <name>BaseSetFilterCommand</name>
    <message>
      <source>Floating point value of filter (0..100 Hz)</source>
      <translation>Floating point value of filter (0..100 Hz)</translation>
    </message>
  </context>
  <context>
    <name>ChannelStatusView</name>
    <message>
      <source>Signal quality</source>
      <translation>Signal quality</translation>
    </message>
  </context>
  <context>
    <name>Close</name>
    <message>
      <source>Closes the applcation</source>
      <translation>Closes the applcation</translation>
    </message>
  </context>
  <context>
    <name>Concentration</name>
    <message>
      <source>Get current 'concentration' percentage  ('-1' if the device is unavailable)</source>
      <translation>Get current 'concentration' percentage  ('-1' if the device is unavailable)</translation>
    </message>
    <message>
      <source>Percent of 'concentration'</source>
      <translation>Percent of 'concentration'</translation>
    </message>
  </context>
  <context>
    <name>ConcentrationHistory</name>
    <message>
      <source>Get timestamped list of 'concentration' percentages  (if the device is on and metering started and 'DataGrabMode' is enabled)</source>
      <translation>Get timestamped list of 'concentration' percentages  (if the device is on and metering started and 'DataGrabMode' is enabled)</translation>
    </message>
  </context>
  <context>
    <name>ConsoleWindow</name>
    <message>
      <source>Console</source>
      <translation>Console</translation>
    </message>
    <message>
      <source>Name</source>
      <translation>Name</translation>
    </message>
    <message>
      <source>Value</source>
      <translation>Value</translation>
    </message>
    <message>
      <source>Log</source>
      <translation>Log</translation>
    </message>
    <message>
      <source>Status</source>
      <translation>Status</translation>
    </message>
  </context>
  <context>
    <name>ControlOptions</name>
    <message>
      <source>Provides information about all proportional and discrete controls available. These values can be fetched by the 'bci' command</source>
      <translation>Provides information about all proportional and discrete controls available. These values can be fetched by the 'bci' command</translation>
    </message>
    <message>
      <source>An array of {"name":"CONTROLNAME", "type":"proportional"/"discrete"}</source>
      <translation>An array of {"name":"CONTROLNAME", "type":"proportional"/"discrete"}</translation>
    </message>
  </context>
  <context>
    <name>CurrentDeviceInfo</name>
    <message>
      <source>Information about current device, e.g. current sampling rate (frequency), channel names and signal quality</source>
      <translation>Information about current device, e.g. current sampling rate (frequency), channel names and signal quality</translation>
    </message>
    <message>
      <source>is the application currently searching for devices</source>
      <translation>is the application currently searching for devices</translation>
    </message>
    <message>
      <source>number of channels</source>
      <translation>number of channels</translation>
    </message>
    <message>
      <source>current device frequency</source>
      <translation>current device frequency</translation>
    </message>
    <message>
      <source>list of channels names</source>
      <translation>list of channels names</translation>
    </message>
    <message>
      <source>per channel quality array in percents, where &lt;20 - bad signal, &lt;90 - average quality, &gt;90 - good (acceptable) signal</source>
      <translation>per channel quality array in percents, where &lt;20 - bad signal, &lt;90 - average quality, &gt;90 - good (acceptable) signal</translation>
    </message>
    <message>
      <source>low-pass filter (LPF) value (Hz)</source>
      <translation>low-pass filter (LPF) value (Hz)</translation>
    </message>
    <message>
      <source>high-pass filter (HPF) value (Hz)</source>
      <translation>high-pass filter (HPF) value (Hz)</translation>
    </message>
    <message>
      <source>band-stop filter (BSF) value</source>
      <translation>band-stop filter (BSF) value</translation>
    </message>
    <message>
      <source>secondary BSF value (Hz)</source>
      <translation>secondary BSF value (Hz)</translation>
    </message>
    <message>
      <source>shows if recording is in progress</source>
      <translation>shows if recording is in progress</translation>
    </message>
    <message>
      <source>duration of the current record</source>
      <translation>duration of the current record</translation>
    </message>
    <message>
      <source>device information</source>
      <translation>device information</translation>
    </message>
  </context>
  <context>
    <name>CurrentDevicesInfo</name>
    <message>
      <source>Information about all current devices, e.g. current sampling rate (frequency), channel names and signal quality</source>
      <translation>Information about all current devices, e.g. current sampling rate (frequency), channel names and signal quality</translation>
    </message>
    <message>
      <source>is the application currently searching for devices</source>
      <translation>is the application currently searching for devices</translation>
    </message>
  </context>
  <context>
    <name>CustomValuesView</name>
    <message>
      <source>Custom</source>
      <translation>Custom</translation>
    </message>
  </context>
  <context>
    <name>DataCategory</name>
    <message>
      <source>Data samples are stored for 'StorageTime' seconds, 10 seconds by default.'Grab...' commands get data and clear the queue, so the next time it is called - it returns only newly added samples.Some commands (e.g. %1 and %2) require enabled 'Data Grab Mode' in which the software stores data for several seconds. By default this feature is off for memory/processor optimisations.</source>
      <translation>Data samples are stored for 'StorageTime' seconds, 10 seconds by default.'Grab...' commands get data and clear the queue, so the next time it is called - it returns only newly added samples.Some commands (e.g. %1 and %2) require enabled 'Data Grab Mode' in which the software stores data for several seconds. By default this feature is off for memory/processor optimisations.</translation>
    </message>
    <message>
      <source>All data comes channel-wise. To get channel names use the %1 command.</source>
      <translation>All data comes channel-wise. To get channel names use the %1 command.</translation>
    </message>
    <message>
      <source>Original data from the device is processing by several filters:</source>
      <translation>Original data from the device is processing by several filters:</translation>
    </message>
    <message>
      <source>Low-pass filter (LPF) - minifies occurence of signals &lt;strong&gt;below&lt;/strong&gt; it's value in Hz. Default is 40 Hz.</source>
      <translation>Low-pass filter (LPF) - minifies occurence of signals &lt;strong&gt;below&lt;/strong&gt; it's value in Hz. Default is 40 Hz.</translation>
    </message>
    <message>
      <source>Hi-pass filter (HPF) - minifies occurence of signals &lt;strong&gt;over&lt;/strong&gt; it's value in Hz. Default is 2 Hz.</source>
      <translation>Hi-pass filter (HPF) - minifies occurence of signals &lt;strong&gt;over&lt;/strong&gt; it's value in Hz. Default is 2 Hz.</translation>
    </message>
    <message>
      <source>Band stop filter (BSF) - &lt;strong&gt;strictly&lt;/strong&gt; minifies signals &lt;strong&gt;equal&lt;/strong&gt; to it's value in Hz. Default is 50 Hz.</source>
      <translation>Band stop filter (BSF) - &lt;strong&gt;strictly&lt;/strong&gt; minifies signals &lt;strong&gt;equal&lt;/strong&gt; to it's value in Hz. Default is 50 Hz.</translation>
    </message>
    <message>
      <source>If a filter value is "0" - it is turned off.</source>
      <translation>If a filter value is "0" - it is turned off.</translation>
    </message>
    <message>
      <source>Spectrum is calculated via FFT of the filtered data. The dimension is in uV</source>
      <translation>Spectrum is calculated via FFT of the filtered data. The dimension is in uV</translation>
    </message>
    <message>
      <source>By default the software calculated standard rhythms (alpha, beta, delta, gamma, theta) and outputs their respective percentage (of overall spectrum) values.</source>
      <translation>By default the software calculated standard rhythms (alpha, beta, delta, gamma, theta) and outputs their respective percentage (of overall spectrum) values.</translation>
    </message>
    <message>
      <source>The software starts recording filtered data to EDF and other data (rhythms, meditation/concentration) to TMD file (stands for "TalvimarkData", really just a "CSV")</source>
      <translation>The software starts recording filtered data to EDF and other data (rhythms, meditation/concentration) to TMD file (stands for "TalvimarkData", really just a "CSV")</translation>
    </message>
  </context>
  <context>
    <name>DeviceCategory</name>
    <message>
      <source>Data frequency depends on the number of selected channels. For devices with higher amount of supported channels it is possible to select less channels for greater data frequency.</source>
      <translation>Data frequency depends on the number of selected channels. For devices with higher amount of supported channels it is possible to select less channels for greater data frequency.</translation>
    </message>
    <message>
      <source>Channels</source>
      <translation>Channels</translation>
    </message>
    <message>
      <source>Frequency</source>
      <translation>Frequency</translation>
    </message>
    <message>
      <source>Names</source>
      <translation>Names</translation>
    </message>
  </context>
  <context>
    <name>DeviceCount</name>
    <message>
      <source>Returns the amount of found devices during search</source>
      <translation>Returns the amount of found devices during search</translation>
    </message>
    <message>
      <source>number of devices</source>
      <translation>number of devices</translation>
    </message>
  </context>
  <context>
    <name>DeviceDataPanel</name>
    <message>
      <source>Meditation</source>
      <translation>Meditation</translation>
    </message>
    <message>
      <source>Concentration</source>
      <translation>Concentration</translation>
    </message>
    <message>
      <source>Signals</source>
      <translation>Signals</translation>
    </message>
    <message>
      <source>Signal quality</source>
      <translation>Signal quality</translation>
    </message>
    <message>
      <source>Link</source>
      <translation>Link</translation>
    </message>
    <message>
      <source>Spectrum</source>
      <translation>Spectrum</translation>
    </message>
    <message>
      <source>Rhythms</source>
      <translation>Rhythms</translation>
    </message>
    <message>
      <source>Rhythms over time</source>
      <translation>Rhythms over time</translation>
    </message>
    <message>
      <source>No mental-state controller for this device</source>
      <translation>No mental-state controller for this device</translation>
    </message>
    <message>
      <source>Mental states</source>
      <translation>Mental states</translation>
    </message>
    <message>
      <source>Custom</source>
      <translation>Custom</translation>
    </message>
  </context>
  <context>
    <name>DisableDataGrabMode</name>
    <message>
      <source>Disables grab mode</source>
      <translation>Disables grab mode</translation>
    </message>
  </context>
  <context>
    <name>EnableDataGrabMode</name>
    <message>
      <source>Enables grab mode</source>
      <translation>Enables grab mode</translation>
    </message>
  </context>
  <context>
    <name>EnginePushBridge</name>
    <message>
      <source>every block of filtered samples as the engine produces it: 'data' (one array per channel, uV, two decimals); 'index' is the running index of the block's first sample, so the next block starts at index + the block's length and any other start means samples were lost. Example: {"push":"filtered","node":0,"index":5000,"t":1700000000000,"data":[[1.25,0.5],[-3.1,2.02]]}</source>
      <translation>every block of filtered samples as the engine produces it: 'data' (one array per channel, uV, two decimals); 'index' is the running index of the block's first sample, so the next block starts at index + the block's length and any other start means samples were lost. Example: {"push":"filtered","node":0,"index":5000,"t":1700000000000,"data":[[1.25,0.5],[-3.1,2.02]]}</translation>
    </message>
    <message>
      <source>every block after montage, before the filters; as 'filtered'</source>
      <translation>every block after montage, before the filters; as 'filtered'</translation>
    </message>
    <message>
      <source>on every spectrum frame: 'rhythms', per channel {'channel','alpha','beta','gamma','delta','theta','amplitude'} (powers, uV^2; amplitude uV)</source>
      <translation>on every spectrum frame: 'rhythms', per channel {'channel','alpha','beta','gamma','delta','theta','amplitude'} (powers, uV^2; amplitude uV)</translation>
    </message>
    <message>
      <source>on every spectrum frame: 'meditation' and 'concentration' ({'level' (the index in %, -1 before it is known),'value','low','top'}, when computed) and 'custom' (name -&gt; last value of each custom algorithm)</source>
      <translation>on every spectrum frame: 'meditation' and 'concentration' ({'level' (the index in %, -1 before it is known),'value','low','top'}, when computed) and 'custom' (name -&gt; last value of each custom algorithm)</translation>
    </message>
    <message>
      <source>on every spectrum frame: 'spectra' (one array of amplitudes per channel, uV), 'step' (Hz between bins, bin k at k * step) and 'channels'</source>
      <translation>on every spectrum frame: 'spectra' (one array of amplitudes per channel, uV), 'step' (Hz between bins, bin k at k * step) and 'channels'</translation>
    </message>
    <message>
      <source>on every spectrum frame: 'quality', 0..100 per channel</source>
      <translation>on every spectrum frame: 'quality', 0..100 per channel</translation>
    </message>
    <message>
      <source>once a second: 'link' {'blocksReceived','samplesReceived','packetsLost','lostRuns','nonFiniteSamples','malformedBlocks','measuredRate','msSinceLastBlock'}</source>
      <translation>once a second: 'link' {'blocksReceived','samplesReceived','packetsLost','lostRuns','nonFiniteSamples','malformedBlocks','measuredRate','msSinceLastBlock'}</translation>
    </message>
    <message>
      <source>'event': 'started' (with 'device'), 'stopped' or 'packetsLost' (with 'count')</source>
      <translation>'event': 'started' (with 'device'), 'stopped' or 'packetsLost' (with 'count')</translation>
    </message>
    <message>
      <source>'event': 'started' (with 'path'), 'paused', 'continued' or 'stopped' (with 'paths' and 'duration' in s)</source>
      <translation>'event': 'started' (with 'path'), 'paused', 'continued' or 'stopped' (with 'paths' and 'duration' in s)</translation>
    </message>
  </context>
  <context>
    <name>EraseMentalState</name>
    <message>
      <source>Stops recognition</source>
      <translation>Stops recognition</translation>
    </message>
  </context>
  <context>
    <name>FilteredData</name>
    <message>
      <source>Get channel-wise filtered samples (not more than 'StorageTime' ago) (if the device is on)</source>
      <translation>Get channel-wise filtered samples (not more than 'StorageTime' ago) (if the device is on)</translation>
    </message>
  </context>
  <context>
    <name>GeneratorPanel</name>
    <message>
      <source>Generator</source>
      <translation>Generator</translation>
    </message>
  </context>
  <context>
    <name>GeneratorType</name>
    <message>
      <source>Sine</source>
      <translation>Sine</translation>
    </message>
    <message>
      <source>Saw</source>
      <translation>Saw</translation>
    </message>
    <message>
      <source>Random</source>
      <translation>Random</translation>
    </message>
    <message>
      <source>Meander</source>
      <translation>Square</translation>
    </message>
    <message>
      <source>DoubleSine</source>
      <translation>Double sine</translation>
    </message>
    <message>
      <source>ModulatedSine</source>
      <translation>Modulated sine</translation>
    </message>
    <message>
      <source>ECG</source>
      <translation>ECG</translation>
    </message>
  </context>
  <context>
    <name>Generic</name>
    <message>
      <source>Other</source>
      <translation>Other</translation>
    </message>
    <message>
      <source>Annotations</source>
      <translation>Annotations</translation>
    </message>
    <message>
      <source>Scale</source>
      <translation>Scale</translation>
    </message>
    <message>
      <source>View</source>
      <translation>View</translation>
    </message>
    <message>
      <source>uV</source>
      <translation>uV</translation>
    </message>
    <message>
      <source>mV</source>
      <translation>mV</translation>
    </message>
    <message>
      <source>ms</source>
      <translation>ms</translation>
    </message>
    <message>
      <source>m</source>
      <translation>m</translation>
    </message>
    <message>
      <source>s</source>
      <translation>s</translation>
    </message>
    <message>
      <source>this app is already running</source>
      <translation>this app is already running</translation>
    </message>
    <message>
      <source>these apps are already running</source>
      <translation>these apps are already running</translation>
    </message>
    <message>
      <source>Cannot start because</source>
      <translation>Cannot start because</translation>
    </message>
    <message>
      <source>1.Common</source>
      <translation>Common</translation>
    </message>
    <message>
      <source>2.DataProcessing</source>
      <translation>Data processing</translation>
    </message>
    <message>
      <source>3.UI</source>
      <translation>Interface</translation>
    </message>
    <message>
      <source>6.VirtualDevices</source>
      <translation>Virtual devices</translation>
    </message>
    <message>
      <source>High pass filter</source>
      <translation>High pass filter</translation>
    </message>
    <message>
      <source>Low pass filter</source>
      <translation>Low pass filter</translation>
    </message>
    <message>
      <source>Band stop filter</source>
      <translation>Band stop filter</translation>
    </message>
    <message>
      <source>Secondary band stop filter</source>
      <translation>Secondary band stop filter</translation>
    </message>
    <message>
      <source>4.Meditation</source>
      <translation>Meditation</translation>
    </message>
    <message>
      <source>5.Concentration</source>
      <translation>Concentration</translation>
    </message>
    <message>
      <source>Updating UI</source>
      <translation>Updating UI</translation>
    </message>
    <message>
      <source>Horizontal scale</source>
      <translation>Horizontal scale</translation>
    </message>
    <message>
      <source>Vertical scale</source>
      <translation>Vertical scale</translation>
    </message>
    <message>
      <source>VirtualDevices</source>
      <translation>Virtual devices</translation>
    </message>
    <message>
      <source>SignalType</source>
      <translation>Signal type</translation>
    </message>
    <message>
      <source>GeneratorSamplingRate</source>
      <translation>Sampling rate</translation>
    </message>
    <message>
      <source>GeneratorAmplitude</source>
      <translation>Amplitude</translation>
    </message>
    <message>
      <source>GeneratorBaseFrequency</source>
      <translation>Base frequency</translation>
    </message>
    <message>
      <source>GeneratorSecondFrequency</source>
      <translation>Second frequency</translation>
    </message>
    <message>
      <source>GeneratorFrequencyIncrement</source>
      <translation>Frequency increment</translation>
    </message>
    <message>
      <source>GeneratorECGbpm</source>
      <translation>Heart rate</translation>
    </message>
    <message>
      <source>GeneratorECGHRV</source>
      <translation>Heart rate variability</translation>
    </message>
    <message>
      <source>GeneratorChannelNames</source>
      <translation>Channel names</translation>
    </message>
    <message>
      <source>EDFPath</source>
      <translation>EDF file</translation>
    </message>
    <message>
      <source>Hz</source>
      <translation>Hz</translation>
    </message>
    <message>
      <source>bpm</source>
      <translation>bpm</translation>
    </message>
    <message>
      <source>Language</source>
      <translation>Language</translation>
    </message>
    <message>
      <source>StartWithWindows</source>
      <translation>Start with the system</translation>
    </message>
    <message>
      <source>StartDeviceSearchOnStartup</source>
      <translation>Search for devices at start</translation>
    </message>
    <message>
      <source>AdvancedSettings</source>
      <translation>Advanced settings</translation>
    </message>
    <message>
      <source>HPF</source>
      <translation>High pass filter</translation>
    </message>
    <message>
      <source>LPF</source>
      <translation>Low pass filter</translation>
    </message>
    <message>
      <source>BSF</source>
      <translation>Band stop filter</translation>
    </message>
    <message>
      <source>BSF2</source>
      <translation>Secondary band stop filter</translation>
    </message>
    <message>
      <source>HPFOrder</source>
      <translation>High pass filter order</translation>
    </message>
    <message>
      <source>LPFOrder</source>
      <translation>Low pass filter order</translation>
    </message>
    <message>
      <source>FullScreen</source>
      <translation>Full screen</translation>
    </message>
    <message>
      <source>VisualYScale</source>
      <translation>Vertical scale</translation>
    </message>
    <message>
      <source>VisualXSeconds</source>
      <translation>Horizontal scale</translation>
    </message>
    <message>
      <source>VisualYOfflineScaleMKVPerMM</source>
      <translation>Vertical scale of recordings</translation>
    </message>
    <message>
      <source>VisualXOfflineMMPerSecond</source>
      <translation>Horizontal scale of recordings</translation>
    </message>
    <message>
      <source>VisualAntialiasing</source>
      <translation>Antialiasing</translation>
    </message>
    <message>
      <source>VisualRawGraphicMode</source>
      <translation>Steps between samples</translation>
    </message>
    <message>
      <source>CheckForNewVersion</source>
      <translation>Check for new versions</translation>
    </message>
    <message>
      <source>ForcedVersionCheck</source>
      <translation>Always check for new versions</translation>
    </message>
    <message>
      <source>DeviceDebug</source>
      <translation>Virtual devices</translation>
    </message>
    <message>
      <source>RecordRawEDFAlongside</source>
      <translation>Also record unfiltered data (BDF)</translation>
    </message>
    <message>
      <source>RecordTDFAlongside</source>
      <translation>Also record a text data file</translation>
    </message>
    <message>
      <source>ServiceAppMode</source>
      <translation>Service mode</translation>
    </message>
    <message>
      <source>SyncRecords</source>
      <translation>Synchronise records</translation>
    </message>
    <message>
      <source>MeditationChannels</source>
      <translation>Meditation channels</translation>
    </message>
    <message>
      <source>MeditationLowThresholdHistory</source>
      <translation>Meditation low threshold history</translation>
    </message>
    <message>
      <source>MeditationTopThresholdHistory</source>
      <translation>Meditation top threshold history</translation>
    </message>
    <message>
      <source>MeditationSmoothing</source>
      <translation>Meditation smoothing</translation>
    </message>
    <message>
      <source>MeditationLimitTo100</source>
      <translation>Limit meditation to 100</translation>
    </message>
    <message>
      <source>MeditationMinFrequency</source>
      <translation>Meditation lowest frequency</translation>
    </message>
    <message>
      <source>MeditationMaxFrequency</source>
      <translation>Meditation highest frequency</translation>
    </message>
    <message>
      <source>ConcentrationChannels</source>
      <translation>Concentration channels</translation>
    </message>
    <message>
      <source>ConcentrationLowThresholdHistory</source>
      <translation>Concentration low threshold history</translation>
    </message>
    <message>
      <source>ConcentrationTopThresholdHistory</source>
      <translation>Concentration top threshold history</translation>
    </message>
    <message>
      <source>ConcentrationSmoothing</source>
      <translation>Concentration smoothing</translation>
    </message>
    <message>
      <source>ConcentrationLimitTo100</source>
      <translation>Limit concentration to 100</translation>
    </message>
    <message>
      <source>SpectrumWindowSizeSeconds</source>
      <translation>Spectrum window</translation>
    </message>
    <message>
      <source>SpectrumWindowOverlapSeconds</source>
      <translation>Spectrum step</translation>
    </message>
    <message>
      <source>SpectrumHammingWindowPercent</source>
      <translation>Hamming window share</translation>
    </message>
    <message>
      <source>QuillarborServer</source>
      <translation>Portal address</translation>
    </message>
    <message>
      <source>RecordSpectrumsFile</source>
      <translation>Record a spectrum file</translation>
    </message>
    <message>
      <source>AllowMultipleDevices</source>
      <translation>Allow several devices</translation>
    </message>
    <message>
      <source>MultipleDevices</source>
      <translation>Number of devices</translation>
    </message>
    <message>
      <source>SimulateBle</source>
      <translation>Simulated Bluetooth devices</translation>
    </message>
    <message>
      <source>CinchwaveKeyFile</source>
      <translation>Belt key file</translation>
    </message>
    <message>
      <source>Use simulated Bluetooth LE devices instead of the adapter</source>
      <translation>Use simulated Bluetooth LE devices instead of the adapter</translation>
    </message>
    <message>
      <source>Key file of the belt's signed commands (empty: built-in keys)</source>
      <translation>Key file of the belt's signed commands (empty: built-in keys)</translation>
    </message>
    <message>
      <source>mkV/mm</source>
      <translation>µV/mm</translation>
    </message>
    <message>
      <source>mm/s</source>
      <translation>mm/s</translation>
    </message>
    <message>
      <source>%</source>
      <translation>%</translation>
    </message>
  </context>
  <context>
    <name>GetAllSettings</name>
    <message>
      <source>Get all the settings</source>
      <translation>Get all the settings</translation>
    </message>
    <message>
      <source>Application settings</source>
      <translation>Application settings</translation>
    </message>
    <message>
      <source>Virtual device settings</source>
      <translation>Virtual device settings</translation>
    </message>
  </context>
  <context>
    <name>GetDataStorageTime</name>
    <message>
      <source>Current storage time (seconds) for data (including the data for 'DataGrabMode')</source>
      <translation>Current storage time (seconds) for data (including the data for 'DataGrabMode')</translation>
    </message>
    <message>
      <source>Amount of storage time in seconds</source>
      <translation>Amount of storage time in seconds</translation>
    </message>
  </context>
  <context>
    <name>GetDeviceInfo</name>
    <message>
      <source>Get device information about a single device</source>
      <translation>Get device information about a single device</translation>
    </message>
    <message>
      <source>Serial number of Talvimark device</source>
      <translation>Serial number of Talvimark device</translation>
    </message>
    <message>
      <source>Index of Talvimark device (from 'listDevices' command)</source>
      <translation>Index of Talvimark device (from 'listDevices' command)</translation>
    </message>
    <message>
      <source>device information</source>
      <translation>device information</translation>
    </message>
  </context>
  <context>
    <name>GetFavoriteDeviceName</name>
    <message>
      <source>Returns favorite device name</source>
      <translation>Returns favorite device name</translation>
    </message>
    <message>
      <source>favorite device name</source>
      <translation>favorite device name</translation>
    </message>
  </context>
  <context>
    <name>GetFilters</name>
    <message>
      <source>Returns filters values</source>
      <translation>Returns filters values</translation>
    </message>
    <message>
      <source>filter's LPF</source>
      <translation>filter's LPF</translation>
    </message>
    <message>
      <source>filter's HPF</source>
      <translation>filter's HPF</translation>
    </message>
    <message>
      <source>filter's BSF</source>
      <translation>filter's BSF</translation>
    </message>
    <message>
      <source>filter's BSF2</source>
      <translation>filter's BSF2</translation>
    </message>
  </context>
  <context>
    <name>GetMentalStateFile</name>
    <message>
      <source>Returns a mental state file as is (HTTP only) or encoded in base64 (for WebSockets or if argument 'base64=true' is provided)</source>
      <translation>Returns a mental state file as is (HTTP only) or encoded in base64 (for WebSockets or if argument 'base64=true' is provided)</translation>
    </message>
    <message>
      <source>Index of state</source>
      <translation>Index of state</translation>
    </message>
    <message>
      <source>[Optional] Returns encoded in base64 format (HTTP and WebSockets), otherwise as a file (HTTP only)</source>
      <translation>[Optional] Returns encoded in base64 format (HTTP and WebSockets), otherwise as a file (HTTP only)</translation>
    </message>
  </context>
  <context>
    <name>GetSettings</name>
    <message>
      <source>Returns settings for a key</source>
      <translation>Returns settings for a key</translation>
    </message>
    <message>
      <source>Key for the value</source>
      <translation>Key for the value</translation>
    </message>
    <message>
      <source>Requested value</source>
      <translation>Requested value</translation>
    </message>
  </context>
  <context>
    <name>GetSpectrum</name>
    <message>
      <source>Array of { t: timestamp, d: data } of channel-wise spectrum in uV</source>
      <translation>Array of { t: timestamp, d: data } of channel-wise spectrum in uV</translation>
    </message>
    <message>
      <source>Returns spectrum history not older than 'StorageTime' seconds.</source>
      <translation>Returns spectrum history not older than 'StorageTime' seconds.</translation>
    </message>
  </context>
  <context>
    <name>GetUserRecords</name>
    <message>
      <source>Returns user's records</source>
      <translation>Returns user's records</translation>
    </message>
    <message>
      <source>Array of records files</source>
      <translation>Array of records files</translation>
    </message>
  </context>
  <context>
    <name>GrabFilteredData</name>
    <message>
      <source>Grab (clear queue) channel-wise filtered samples (not more than 'StorageTime' ago) (if the device is on and 'DataGrabMode' is enabled)</source>
      <translation>Grab (clear queue) channel-wise filtered samples (not more than 'StorageTime' ago) (if the device is on and 'DataGrabMode' is enabled)</translation>
    </message>
  </context>
  <context>
    <name>GrabRawData</name>
    <message>
      <source>Grab (clear queue) channel-wise unfiltered device samples (not more than 'StorageTime' ago) (if the device is on)</source>
      <translation>Grab (clear queue) channel-wise unfiltered device samples (not more than 'StorageTime' ago) (if the device is on)</translation>
    </message>
  </context>
  <context>
    <name>GrabSpectrum</name>
    <message>
      <source>Array of { t: timestamp, d: data } of channel-wise spectrum in uV</source>
      <translation>Array of { t: timestamp, d: data } of channel-wise spectrum in uV</translation>
    </message>
    <message>
      <source>Returns spectrum history and clears the buffer. The buffer contains data not older than 'StorageTime' seconds.</source>
      <translation>Returns spectrum history and clears the buffer. The buffer contains data not older than 'StorageTime' seconds.</translation>
    </message>
  </context>
  <context>
    <name>Help</name>
    <message>
      <source>Returns all available commands with their descriptions and arguments</source>
      <translation>Returns all available commands with their descriptions and arguments</translation>
    </message>
  </context>
  <context>
    <name>IntroCategory</name>
    <message>
      <source>TalvimarkPro works as a server for HTTP requests and WebSocket connections. This page describes every command and lets you try it on the running application: press the "Run" button beside a command to send a live request.</source>
      <translation>TalvimarkPro works as a server for HTTP requests and WebSocket connections. This page describes every command and lets you try it on the running application: press the "Run" button beside a command to send a live request.</translation>
    </message>
    <message>
      <source>The HTTP interaction parts are marked with blue outlines. The HTTP server is reached at http://localhost:$port/ followed by the command (e.g. http://localhost:$port/meditation).</source>
      <translation>The HTTP interaction parts are marked with blue outlines. The HTTP server is reached at http://localhost:$port/ followed by the command (e.g. http://localhost:$port/meditation).</translation>
    </message>
    <message>
      <source>The WebSocket interaction parts are marked with green outlines. The WebSocket server listens on port 1336 (ws://localhost:1336).</source>
      <translation>The WebSocket interaction parts are marked with green outlines. The WebSocket server listens on port 1336 (ws://localhost:1336).</translation>
    </message>
    <message>
      <source>The WebSocket server works in two modes: JSON (e.g. {"command":"meditation"}) and simple text (e.g. meditation), the text corresponding to the HTTP commands (e.g. rawData?node=1).</source>
      <translation>The WebSocket server works in two modes: JSON (e.g. {"command":"meditation"}) and simple text (e.g. meditation), the text corresponding to the HTTP commands (e.g. rawData?node=1).</translation>
    </message>
    <message>
      <source>All commands are case insensitive (e.g. "RAWDATA", "rawData", "RawData").</source>
      <translation>All commands are case insensitive (e.g. "RAWDATA", "rawData", "RawData").</translation>
    </message>
    <message>
      <source>Every answer has the fields "result" and "time": "result" is true when the command succeeded, "time" is the local time of the answer. For example:</source>
      <translation>Every answer has the fields "result" and "time": "result" is true when the command succeeded, "time" is the local time of the answer. For example:</translation>
    </message>
  </context>
  <context>
    <name>LastSpectrum</name>
    <message>
      <source>Channel-wise data of spectrum in uV</source>
      <translation>Channel-wise data of spectrum in uV</translation>
    </message>
    <message>
      <source>Returns last calculated spectrum in uV</source>
      <translation>Returns last calculated spectrum in uV</translation>
    </message>
  </context>
  <context>
    <name>LinkStatsView</name>
    <message>
      <source>Link</source>
      <translation>Link</translation>
    </message>
    <message>
      <source>%1 of %2 Hz, %3 packets lost of %4 (%5 %)</source>
      <translation>%1 of %2 Hz, %3 packets lost of %4 (%5 %)</translation>
    </message>
  </context>
  <context>
    <name>ListDevices</name>
    <message>
      <source>Get a list of available devices.</source>
      <translation>Get a list of available devices.</translation>
    </message>
    <message>
      <source>list of available devices</source>
      <translation>list of available devices</translation>
    </message>
  </context>
  <context>
    <name>MakeFavorite</name>
    <message>
      <source>Makes selected device favorite</source>
      <translation>Makes selected device favorite</translation>
    </message>
    <message>
      <source>name of the device you want to make favorite</source>
      <translation>name of the device you want to make favorite</translation>
    </message>
  </context>
  <context>
    <name>Meditation</name>
    <message>
      <source>Get current 'meditation' percentage ('-1' if the device is unavailable)</source>
      <translation>Get current 'meditation' percentage ('-1' if the device is unavailable)</translation>
    </message>
    <message>
      <source>Percent of 'meditation'</source>
      <translation>Percent of 'meditation'</translation>
    </message>
  </context>
  <context>
    <name>MeditationHistory</name>
    <message>
      <source>Get timestamped list of 'meditation' percentages  (if the device is on and metering started and 'DataGrabMode' is enabled)</source>
      <translation>Get timestamped list of 'meditation' percentages  (if the device is on and metering started and 'DataGrabMode' is enabled)</translation>
    </message>
  </context>
  <context>
    <name>MentalStatePanel</name>
    <message>
      <source>Cannot open file for reading:</source>
      <translation>Cannot open file for reading:</translation>
    </message>
    <message>
      <source>Channel amount doesn't match other files:</source>
      <translation>Channel amount doesn't match other files:</translation>
    </message>
    <message>
      <source>Duration should be at least 10 seconds:</source>
      <translation>Duration should be at least 10 seconds:</translation>
    </message>
    <message>
      <source>Sampling rate should be the same as in current device:</source>
      <translation>Sampling rate should be the same as in current device:</translation>
    </message>
    <message>
      <source>At least 2 states are required for recognition</source>
      <translation>At least 2 states are required for recognition</translation>
    </message>
    <message>
      <source>Press on a state circle to start recording</source>
      <translation>Press on a state circle to start recording</translation>
    </message>
    <message>
      <source>Cannot create training file sequence</source>
      <translation>Cannot create training file sequence</translation>
    </message>
    <message>
      <source>The states could not be told apart well enough</source>
      <translation>The states could not be told apart well enough</translation>
    </message>
    <message>
      <source>Starting</source>
      <translation>Starting</translation>
    </message>
    <message>
      <source>Independent components</source>
      <translation>Independent components</translation>
    </message>
    <message>
      <source>Feature vectors</source>
      <translation>Feature vectors</translation>
    </message>
    <message>
      <source>Training</source>
      <translation>Training</translation>
    </message>
    <message>
      <source>Validation</source>
      <translation>Validation</translation>
    </message>
    <message>
      <source>Finished</source>
      <translation>Finished</translation>
    </message>
    <message>
      <source>Cancelled</source>
      <translation>Cancelled</translation>
    </message>
    <message>
      <source>Record 10 seconds of each state, then train. Recognition starts when every state is told apart well enough.</source>
      <translation>Record 10 seconds of each state, then train. Recognition starts when every state is told apart well enough.</translation>
    </message>
    <message>
      <source>Train and recognise</source>
      <translation>Train and recognise</translation>
    </message>
    <message>
      <source>Stop</source>
      <translation>Stop</translation>
    </message>
    <message>
      <source>State %1</source>
      <translation>State %1</translation>
    </message>
    <message>
      <source>%v %</source>
      <translation>%v %</translation>
    </message>
    <message>
      <source>Record</source>
      <translation>Record</translation>
    </message>
    <message>
      <source>Record %1 seconds of this state</source>
      <translation>Record %1 seconds of this state</translation>
    </message>
    <message>
      <source>Erase</source>
      <translation>Erase</translation>
    </message>
    <message>
      <source>Recording...</source>
      <translation>Recording...</translation>
    </message>
    <message>
      <source>Recorded</source>
      <translation>Recorded</translation>
    </message>
    <message>
      <source>Not recorded</source>
      <translation>Not recorded</translation>
    </message>
    <message>
      <source>Training: %1</source>
      <translation>Training: %1</translation>
    </message>
    <message>
      <source>Not recognising</source>
      <translation>Not recognising</translation>
    </message>
    <message>
      <source>Waiting for the signal...</source>
      <translation>Waiting for the signal...</translation>
    </message>
    <message>
      <source>Training accepted</source>
      <translation>Training accepted</translation>
    </message>
    <message>
      <source>Training refused: %1</source>
      <translation>Training refused: %1</translation>
    </message>
    <message>
      <source>Training stopped</source>
      <translation>Training stopped</translation>
    </message>
    <message>
      <source>Recording of state %1 did not complete</source>
      <translation>Recording of state %1 did not complete</translation>
    </message>
    <message>
      <source>Recording: %1 of %2 s</source>
      <translation>Recording: %1 of %2 s</translation>
    </message>
  </context>
  <context>
    <name>MentalStateStatus</name>
    <message>
      <source>Mental state recognition status</source>
      <translation>Mental state recognition status</translation>
    </message>
    <message>
      <source>Current recongition mode state</source>
      <translation>Current recongition mode state</translation>
    </message>
    <message>
      <source>Is recognition on</source>
      <translation>Is recognition on</translation>
    </message>
    <message>
      <source>Is recorded data sufficient to begin training</source>
      <translation>Is recorded data sufficient to begin training</translation>
    </message>
    <message>
      <source>Amount of available states to be used</source>
      <translation>Amount of available states to be used</translation>
    </message>
    <message>
      <source>Current available mental state records</source>
      <translation>Current available mental state records</translation>
    </message>
    <message>
      <source>Last recognized state</source>
      <translation>Last recognized state</translation>
    </message>
    <message>
      <source>[Optional] A list of pretraining and training errors</source>
      <translation>[Optional] A list of pretraining and training errors</translation>
    </message>
    <message>
      <source>[Optional] The stage of a running training</source>
      <translation>[Optional] The stage of a running training</translation>
    </message>
    <message>
      <source>[Optional] The progress of a running training, 0-100</source>
      <translation>[Optional] The progress of a running training, 0-100</translation>
    </message>
    <message>
      <source>[Optional] The per-state rates of the last validation</source>
      <translation>[Optional] The per-state rates of the last validation</translation>
    </message>
  </context>
  <context>
    <name>PageAbout</name>
    <message>
      <source>About</source>
      <translation>About</translation>
    </message>
    <message>
      <source>Program info and feedback</source>
      <translation>Program info and feedback</translation>
    </message>
    <message>
      <source>Open change log</source>
      <translation>Open change log</translation>
    </message>
    <message>
      <source>Components and their licences:</source>
      <translation>Components and their licences:</translation>
    </message>
    <message>
      <source>built on </source>
      <translation>built on </translation>
    </message>
  </context>
  <context>
    <name>PageDevice</name>
    <message>
      <source>Device</source>
      <translation>Device</translation>
    </message>
    <message>
      <source>Device connection and data</source>
      <translation>Device connection and data</translation>
    </message>
    <message>
      <source>Search</source>
      <translation>Search</translation>
    </message>
    <message>
      <source>Start</source>
      <translation>Start</translation>
    </message>
    <message>
      <source>Stop</source>
      <translation>Stop</translation>
    </message>
    <message>
      <source>Favourite</source>
      <translation>Favourite</translation>
    </message>
    <message>
      <source>Start record</source>
      <translation>Start record</translation>
    </message>
    <message>
      <source>Cancel</source>
      <translation>Cancel</translation>
    </message>
    <message>
      <source>Open second data window</source>
      <translation>Open second data window</translation>
    </message>
    <message>
      <source>Device %1</source>
      <translation>Device %1</translation>
    </message>
    <message>
      <source>Starting %1 in %2 s</source>
      <translation>Starting %1 in %2 s</translation>
    </message>
    <message>
      <source>No device slot</source>
      <translation>No device slot</translation>
    </message>
    <message>
      <source>Running: %1, %2 channels, %3 Hz</source>
      <translation>Running: %1, %2 channels, %3 Hz</translation>
    </message>
    <message>
      <source>Searching for devices...</source>
      <translation>Searching for devices...</translation>
    </message>
    <message>
      <source>No device running</source>
      <translation>No device running</translation>
    </message>
    <message>
      <source>Stop record</source>
      <translation>Stop record</translation>
    </message>
  </context>
  <context>
    <name>PageQuillarbor</name>
    <message>
      <source>Play</source>
      <translation>Play</translation>
    </message>
    <message>
      <source>Play games that respond to your brain activity on the TalvimarkPro games site</source>
      <translation>Play games that respond to your brain activity on the TalvimarkPro games site</translation>
    </message>
    <message>
      <source>Games that respond to your brain activity are played on the games site.

No games site is set. Turn on the advanced settings and enter the site's address as "GamesSite" on the Settings page; nothing is loaded until then.</source>
      <translation>Games that respond to your brain activity are played on the games site.

No games site is set. Turn on the advanced settings and enter the site's address as "GamesSite" on the Settings page; nothing is loaded until then.</translation>
    </message>
  </context>
  <context>
    <name>PageSettings</name>
    <message>
      <source>Settings</source>
      <translation>Settings</translation>
    </message>
    <message>
      <source>System, device and connection settings</source>
      <translation>System, device and connection settings</translation>
    </message>
  </context>
  <context>
    <name>PageViewRecord</name>
    <message>
      <source>Records</source>
      <translation>Records</translation>
    </message>
    <message>
      <source>View recorded data for current profile</source>
      <translation>View recorded data for current profile</translation>
    </message>
  </context>
  <context>
    <name>RawData</name>
    <message>
      <source>Get channel-wise unfiltered device samples (not more than 'StorageTime' ago) (if the device is on and 'DataGrabMode' is enabled)</source>
      <translation>Get channel-wise unfiltered device samples (not more than 'StorageTime' ago) (if the device is on and 'DataGrabMode' is enabled)</translation>
    </message>
  </context>
  <context>
    <name>RecordLabelsPanel</name>
    <message>
      <source>Available during record only</source>
      <translation>Available during record only</translation>
    </message>
    <message>
      <source>Add</source>
      <translation>Add</translation>
    </message>
    <message>
      <source>Record labels</source>
      <translation>Record labels</translation>
    </message>
    <message>
      <source>New label</source>
      <translation>New label</translation>
    </message>
    <message>
      <source>Remove</source>
      <translation>Remove</translation>
    </message>
  </context>
  <context>
    <name>RecordMentalState</name>
    <message>
      <source>Starts recording a mental state file (10 seconds by default). Stops recognition if need be.</source>
      <translation>Starts recording a mental state file (10 seconds by default). Stops recognition if need be.</translation>
    </message>
  </context>
  <context>
    <name>Records</name>
    <message>
      <source>Returns records</source>
      <translation>Returns records</translation>
    </message>
    <message>
      <source>Array of records files</source>
      <translation>Array of records files</translation>
    </message>
  </context>
  <context>
    <name>RhythmBarsView</name>
    <message>
      <source>Rhythms</source>
      <translation>Rhythms</translation>
    </message>
  </context>
  <context>
    <name>RhythmHistoryView</name>
    <message>
      <source>Rhythms over time</source>
      <translation>Rhythms over time</translation>
    </message>
  </context>
  <context>
    <name>Rhythms</name>
    <message>
      <source>Get last 'alpha', 'beta', 'delta', 'gamma', 'theta' and 't' for timestamp for every device channel (if the device is on and metering started)</source>
      <translation>Get last 'alpha', 'beta', 'delta', 'gamma', 'theta' and 't' for timestamp for every device channel (if the device is on and metering started)</translation>
    </message>
    <message>
      <source>timestamp</source>
      <translation>timestamp</translation>
    </message>
    <message>
      <source>alpha rhythm</source>
      <translation>alpha rhythm</translation>
    </message>
    <message>
      <source>beta rhythm</source>
      <translation>beta rhythm</translation>
    </message>
    <message>
      <source>theta rhythm</source>
      <translation>theta rhythm</translation>
    </message>
    <message>
      <source>delta rhythm</source>
      <translation>delta rhythm</translation>
    </message>
    <message>
      <source>gamma rhythm</source>
      <translation>gamma rhythm</translation>
    </message>
  </context>
  <context>
    <name>RhythmsHistory</name>
    <message>
      <source>Get timestamped list of 'alpha', 'beta', 'delta', 'gamma', 'theta' and 't' for timestamp for every device channel (if the device is on and metering started and 'DataGrabMode' is enabled)</source>
      <translation>Get timestamped list of 'alpha', 'beta', 'delta', 'gamma', 'theta' and 't' for timestamp for every device channel (if the device is on and metering started and 'DataGrabMode' is enabled)</translation>
    </message>
  </context>
  <context>
    <name>ScreenInfo</name>
    <message>
      <source>Array of screens infos</source>
      <translation>Array of screens infos</translation>
    </message>
  </context>
  <context>
    <name>SetBSF</name>
    <message>
      <source>Band-stop filter</source>
      <translation>Band-stop filter</translation>
    </message>
  </context>
  <context>
    <name>SetDataStorageTime</name>
    <message>
      <source>Sets storage time (seconds) for data (including the data for 'DataGrabMode')</source>
      <translation>Sets storage time (seconds) for data (including the data for 'DataGrabMode')</translation>
    </message>
    <message>
      <source>1-3600 seconds</source>
      <translation>1-3600 seconds</translation>
    </message>
  </context>
  <context>
    <name>SetFilters</name>
    <message>
      <source>Sets filter settings</source>
      <translation>Sets filter settings</translation>
    </message>
  </context>
  <context>
    <name>SetHPF</name>
    <message>
      <source>High-pass filter</source>
      <translation>High-pass filter</translation>
    </message>
  </context>
  <context>
    <name>SetLPF</name>
    <message>
      <source>Low-pass filter</source>
      <translation>Low-pass filter</translation>
    </message>
  </context>
  <context>
    <name>SetMontage</name>
    <message>
      <source>Array of channels names</source>
      <translation>Array of channels names</translation>
    </message>
  </context>
  <context>
    <name>SetSettings</name>
    <message>
      <source>Sets the setting value by key</source>
      <translation>Sets the setting value by key</translation>
    </message>
    <message>
      <source>Key for the value</source>
      <translation>Key for the value</translation>
    </message>
    <message>
      <source>New value</source>
      <translation>New value</translation>
    </message>
  </context>
  <context>
    <name>SinceCursor</name>
    <message>
      <source>Argument 'since' must be a whole number of 0 or more: the 'next' of the previous answer, or 0 for everything still held (over WebSocket send it as a string, e.g. "since":"0")</source>
      <translation>Argument 'since' must be a whole number of 0 or more: the 'next' of the previous answer, or 0 for everything still held (over WebSocket send it as a string, e.g. "since":"0")</translation>
    </message>
    <message>
      <source>[Optional] Sample index to read from (the 'next' of the previous answer, 0 at first): answers the samples from there that the engine still holds, without grabbing and without grab mode, so several clients can poll the same node. E.g. grabFilteredData?since=0 answers {"data":[[...],...],"next":5000,...}; then grabFilteredData?since=5000. Over WebSocket pass it as a string: {"command":"grabFilteredData","since":"5000"}</source>
      <translation>[Optional] Sample index to read from (the 'next' of the previous answer, 0 at first): answers the samples from there that the engine still holds, without grabbing and without grab mode, so several clients can poll the same node. E.g. grabFilteredData?since=0 answers {"data":[[...],...],"next":5000,...}; then grabFilteredData?since=5000. Over WebSocket pass it as a string: {"command":"grabFilteredData","since":"5000"}</translation>
    </message>
    <message>
      <source>With 'since': the index to pass as 'since' next time</source>
      <translation>With 'since': the index to pass as 'since' next time</translation>
    </message>
    <message>
      <source>With 'since', when samples were lost: the index of the first sample in 'data'</source>
      <translation>With 'since', when samples were lost: the index of the first sample in 'data'</translation>
    </message>
    <message>
      <source>With 'since', when samples were lost: how many samples after 'since' had already left the buffer (read more often or store longer)</source>
      <translation>With 'since', when samples were lost: how many samples after 'since' had already left the buffer (read more often or store longer)</translation>
    </message>
  </context>
  <context>
    <name>SpecialPropertyView</name>
    <message>
      <source>Open</source>
      <translation>Open</translation>
    </message>
  </context>
  <context>
    <name>SpectrumGrabCommand</name>
    <message>
      <source>Spectrum discrete step</source>
      <translation>Spectrum discrete step</translation>
    </message>
    <message>
      <source>Data window size</source>
      <translation>Data window size</translation>
    </message>
    <message>
      <source>Spectrum calculation step (time diff until next calculation)</source>
      <translation>Spectrum calculation step (time diff until next calculation)</translation>
    </message>
    <message>
      <source>Data grab mode should be enabled via 'EnableDataGrabCommand'</source>
      <translation>Data grab mode should be enabled via 'EnableDataGrabCommand'</translation>
    </message>
    <message>
      <source>Current device frequency</source>
      <translation>Current device frequency</translation>
    </message>
  </context>
  <context>
    <name>SpectrumView</name>
    <message>
      <source>Spectrum</source>
      <translation>Spectrum</translation>
    </message>
  </context>
  <context>
    <name>StartDevice</name>
    <message>
      <source>Starts device by serial number (use 'startDevice?SN=XXXX') or by index from 'listdevices' command (use 'startDevice?index=X')</source>
      <translation>Starts device by serial number (use 'startDevice?SN=XXXX') or by index from 'listdevices' command (use 'startDevice?index=X')</translation>
    </message>
    <message>
      <source>Serial number of Talvimark device</source>
      <translation>Serial number of Talvimark device</translation>
    </message>
    <message>
      <source>Index of Talvimark device (from 'listDevices' command)</source>
      <translation>Index of Talvimark device (from 'listDevices' command)</translation>
    </message>
    <message>
      <source>[Optional] Number of channels (less channels - higher data frequency)</source>
      <translation>[Optional] Number of channels (less channels - higher data frequency)</translation>
    </message>
  </context>
  <context>
    <name>StartMentalStateRecognition</name>
    <message>
      <source>Starts mental state recognition training process</source>
      <translation>Starts mental state recognition training process</translation>
    </message>
  </context>
  <context>
    <name>StartRecord</name>
    <message>
      <source>Starts data recording</source>
      <translation>Starts data recording</translation>
    </message>
    <message>
      <source>Filepath of the main .edf file</source>
      <translation>Filepath of the main .edf file</translation>
    </message>
  </context>
  <context>
    <name>StartSearch</name>
    <message>
      <source>starts device searching procedure</source>
      <translation>starts device searching procedure</translation>
    </message>
  </context>
  <context>
    <name>StopMentalStateRecognition</name>
    <message>
      <source>Stops recognition</source>
      <translation>Stops recognition</translation>
    </message>
  </context>
  <context>
    <name>StopRecord</name>
    <message>
      <source>An array of recorded files [{'type': 'edf', 'data': 'BINARY_IN_BASE64'}]</source>
      <translation>An array of recorded files [{'type': 'edf', 'data': 'BINARY_IN_BASE64'}]</translation>
    </message>
    <message>
      <source>File basename</source>
      <translation>File basename</translation>
    </message>
  </context>
  <context>
    <name>StopSearch</name>
    <message>
      <source>Stops device searching procedure</source>
      <translation>Stops device searching procedure</translation>
    </message>
  </context>
  <context>
    <name>StreamingCategory</name>
    <message>
      <source>Over WebSocket a client may subscribe to what an engine produces instead of polling it: filtered or raw samples, rhythms, indices, spectra, signal quality, link statistics, device and record events. Every pushed message names its topic ("push"), the engine node, the running index of its first sample ("index") and its time ("t"), so a client can tell exactly which samples it holds and whether any were lost. Example: &lt;code&gt;{"command": "subscribe", "topic": "filtered", "node": 0}&lt;/code&gt;. Over HTTP the grab commands accept &lt;code&gt;since&lt;/code&gt; (the &lt;code&gt;next&lt;/code&gt; of the previous answer, 0 at first), so several clients can poll one engine without taking each other's samples.</source>
      <translation>Over WebSocket a client may subscribe to what an engine produces instead of polling it: filtered or raw samples, rhythms, indices, spectra, signal quality, link statistics, device and record events. Every pushed message names its topic ("push"), the engine node, the running index of its first sample ("index") and its time ("t"), so a client can tell exactly which samples it holds and whether any were lost. Example: &lt;code&gt;{"command": "subscribe", "topic": "filtered", "node": 0}&lt;/code&gt;. Over HTTP the grab commands accept &lt;code&gt;since&lt;/code&gt; (the &lt;code&gt;next&lt;/code&gt; of the previous answer, 0 at first), so several clients can poll one engine without taking each other's samples.</translation>
    </message>
  </context>
  <context>
    <name>Subscribe</name>
    <message>
      <source>Pushes need a WebSocket connection: send this command over WebSocket</source>
      <translation>Pushes need a WebSocket connection: send this command over WebSocket</translation>
    </message>
    <message>
      <source>Provide 'topic', one of: %1</source>
      <translation>Provide 'topic', one of: %1</translation>
    </message>
    <message>
      <source>Unknown topic '%1', use one of: %2</source>
      <translation>Unknown topic '%1', use one of: %2</translation>
    </message>
    <message>
      <source>WebSocket only. Starts pushing the chosen data of one node to this connection as soon as the engine produces it (not on request), e.g. {"command":"subscribe","topic":"filtered","node":"0"}. Each pushed message has 'push' (the topic), 'node', 'index' (running index of its first sample since the device started, so gaps show lost samples) and 't' (time, ms since the epoch) besides its data. A client that does not read its pushes fast enough gets one message {"push":"dropped"} and no more pushes.</source>
      <translation>WebSocket only. Starts pushing the chosen data of one node to this connection as soon as the engine produces it (not on request), e.g. {"command":"subscribe","topic":"filtered","node":"0"}. Each pushed message has 'push' (the topic), 'node', 'index' (running index of its first sample since the device started, so gaps show lost samples) and 't' (time, ms since the epoch) besides its data. A client that does not read its pushes fast enough gets one message {"push":"dropped"} and no more pushes.</translation>
    </message>
    <message>
      <source>One of: %1</source>
      <translation>One of: %1</translation>
    </message>
    <message>
      <source>[Optional] Engine index, 0 by default</source>
      <translation>[Optional] Engine index, 0 by default</translation>
    </message>
    <message>
      <source>the subscribed topic</source>
      <translation>the subscribed topic</translation>
    </message>
    <message>
      <source>the subscribed node</source>
      <translation>the subscribed node</translation>
    </message>
  </context>
  <context>
    <name>TalvimarkMainWindow</name>
    <message>
      <source>Open</source>
      <translation>Open</translation>
    </message>
    <message>
      <source>Quit</source>
      <translation>Quit</translation>
    </message>
    <message>
      <source>Внимание!</source>
      <translation>Attention!</translation>
    </message>
    <message>
      <source>Вы хотите выйти из приложения?</source>
      <translation>Do you want to quit the application?</translation>
    </message>
    <message>
      <source>Yes</source>
      <translation>Yes</translation>
    </message>
    <message>
      <source>No</source>
      <translation>No</translation>
    </message>
    <message>
      <source>Close</source>
      <translation>Close</translation>
    </message>
    <message>
      <source>Are you sure you want to close TalvimarkPro?</source>
      <translation>Are you sure you want to close TalvimarkPro?</translation>
    </message>
    <message>
      <source>TalvimarkPro data</source>
      <translation>TalvimarkPro data</translation>
    </message>
    <message>
      <source>Language</source>
      <translation>Language</translation>
    </message>
    <message>
      <source>To translate the app to the other language a restart is required. 
Restart now?</source>
      <translation>To translate the app to the other language a restart is required. 
Restart now?</translation>
    </message>
    <message>
      <source>Cancel</source>
      <translation>Cancel</translation>
    </message>
    <message>
      <source>Not now</source>
      <translation>Not now</translation>
    </message>
  </context>
  <context>
    <name>TalvimarkModel</name>
    <message>
      <source>Do not show this message again</source>
      <translation>Do not show this message again</translation>
    </message>
    <message>
      <source>Рекомендованные настройки</source>
      <translation>Recommended settings</translation>
    </message>
    <message>
      <source>Применить настройки, рекомендованные для версии</source>
      <translation>Apply the settings recommended for version</translation>
    </message>
  </context>
  <context>
    <name>Unsubscribe</name>
    <message>
      <source>WebSocket only. Stops the pushes of one topic of one node to this connection, or all of its pushes when no topic is given, e.g. {"command":"unsubscribe","topic":"filtered"}. Pushes already on their way may still arrive.</source>
      <translation>WebSocket only. Stops the pushes of one topic of one node to this connection, or all of its pushes when no topic is given, e.g. {"command":"unsubscribe","topic":"filtered"}. Pushes already on their way may still arrive.</translation>
    </message>
    <message>
      <source>[Optional] The topic to stop; all topics when absent</source>
      <translation>[Optional] The topic to stop; all topics when absent</translation>
    </message>
    <message>
      <source>[Optional] Engine index, 0 by default</source>
      <translation>[Optional] Engine index, 0 by default</translation>
    </message>
    <message>
      <source>number of subscriptions stopped</source>
      <translation>number of subscriptions stopped</translation>
    </message>
  </context>
  <context>
    <name>Version</name>
    <message>
      <source>Returns version of TalvimarkPro software</source>
      <translation>Returns version of TalvimarkPro software</translation>
    </message>
    <message>
      <source>Application version</source>
      <translation>Application version</translation>
    </message>
  </context>
  <context>
    <name>main</name>
    <message>
      <source>Полный путь до файла</source>
      <translation>Full path to the file</translation>
    </message>
    <message>
      <source>Открывает файл расположенный в &lt;path-to-file&gt;.</source>
      <translation>Opens the file located at &lt;path-to-file&gt;.</translation>
    </message>
    <message>
      <source>Console window with debug info</source>
      <translation>Console window with debug info</translation>
    </message>
  </context>
  <context>
    <name>TalvimarkLanguage</name>
    <message>
      <source>en_US</source>
      <translation>English</translation>
    </message>
    <message>
      <source>ru_RU</source>
      <translation>Russian</translation>
    </message>
  </context>
</TS>
